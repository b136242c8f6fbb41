/*
 * Plays WAV files in the background through a replaceable sink. PlaySoundFile hands the path to
 * the current sink, making the ALSA one if none is set; that sink loads the file, has ParseWav
 * locate the samples and starts a worker thread that feeds the device. The sink mutex serialises
 * starts and replacements, while an atomic flag tells the worker to finish early.
 */
#include "platform/ui/Sound.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace ui {

namespace {

// The caller must have checked that four bytes exist at this offset. The top byte is widened to
// unsigned first, as shifting a value of 128 or more by 24 would overflow int.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// One sound at a time on a thread of its own; a new sound stops the one playing.
class AlsaSink : public SoundSink {
 public:
  ~AlsaSink() override { Stop(); }

  bool Play(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavFormat f;
    // ParseWav also accepts 24 and 32 bits, but only 8 and 16 have a device format below. A file
    // refused up to here leaves the current sound playing.
    if (!ParseWav(file, &f) || (f.bitsPerSample != 8 && f.bitsPerSample != 16)) return false;
    // The old worker must be joined before worker_ is assigned again, since assigning to a running
    // std::thread ends the program. It also closes its device before the new one is opened.
    Stop();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    const snd_pcm_format_t format = f.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, f.channels, f.rate, 1, 200000) < 0) {
      snd_pcm_close(pcm);
      return false;
    }
    // Cleared only once the old worker has gone, or that worker could miss its signal to stop.
    stop_.store(false);
    // The thread takes over the device handle and the file's bytes, so nothing it uses depends on
    // this call's locals.
    worker_ = std::thread([this, pcm, f, data = std::move(file)] {
      const size_t frameBytes = static_cast<size_t>(f.channels) * (f.bitsPerSample / 8);
      size_t done = 0;
      // Rounds down to whole frames: in 16-bit stereo a frame is 4 bytes, so 1003 bytes play as
      // 250 frames.
      const size_t frames = f.dataBytes / frameBytes;
      while (done < frames && !stop_.load()) {
        // Short chunks keep the stop flag responsive: 1024 frames at 44100 Hz last about 23 ms.
        const size_t chunk = std::min<size_t>(frames - done, 1024);
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, data.data() + f.dataOffset + done * frameBytes, chunk);
        // A successful recovery, as after an underrun, returns 0, so the same chunk is written
        // again.
        if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0) break;
        done += static_cast<size_t>(n);
      }
      // Drop discards what is still buffered so a stop takes effect at once; drain waits until the
      // buffer has played out.
      if (stop_.load()) snd_pcm_drop(pcm);
      else snd_pcm_drain(pcm);
      snd_pcm_close(pcm);
    });
    return true;
  }

 private:
  void Stop() {
    stop_.store(true);
    if (worker_.joinable()) worker_.join();
  }
  std::thread worker_;
  std::atomic<bool> stop_{false};
};

std::mutex g_sinkMutex;
std::unique_ptr<SoundSink> g_sink;

}  // namespace

// Walks the chunks until it meets the sound data, passing over kinds it does not know. The output
// is written only on success.
bool ParseWav(const std::vector<unsigned char>& b, WavFormat* format) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  WavFormat f;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(b, at + 4);
    const size_t body = at + 8;
    // Compares with the bytes left instead of adding size to the offset, which could wrap around
    // where size_t is 32 bits.
    if (size > b.size() - body) {
      // A data chunk cut short (a recording that was not closed) plays what there is.
      if (std::memcmp(b.data() + at, "data", 4) != 0) return false;
    }
    const size_t available = std::min<size_t>(size, b.size() - body);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (available < 16 || Le16(b, body) != 1) return false;  // PCM only
      f.channels = Le16(b, body + 2);
      f.rate = static_cast<int>(Le32(b, body + 4));
      f.bitsPerSample = Le16(b, body + 14);
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The format chunk has to come before the data, since the samples mean nothing without it.
      if (!haveFormat) return false;
      f.dataOffset = body;
      f.dataBytes = available;
      if (f.channels < 1 || f.channels > 8 || f.rate < 1000 || f.rate > 192000 ||
          (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32))
        return false;
      *format = f;
      return true;
    }
    // A body of 5 bytes moves on by 6.
    at = body + available + (available & 1);  // chunks are padded to even sizes
  }
  return false;
}

void SetSoundSink(std::unique_ptr<SoundSink> sink) {
  std::lock_guard lock(g_sinkMutex);
  // The replaced sink is destroyed here; for the ALSA sink that stops its sound and waits for the
  // worker.
  g_sink = std::move(sink);
}

bool PlaySoundFile(const std::string& path) {
  std::lock_guard lock(g_sinkMutex);
  if (!g_sink) g_sink = std::make_unique<AlsaSink>();
  return g_sink->Play(path);
}

}  // namespace ui
