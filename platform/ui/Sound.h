#pragma once
// The program's sounds: a WAV file played without waiting for it, as the alarm plays it.
// The default sink plays through the system's ALSA device; tests put a recording sink in.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Starts the file and returns at once; false when it cannot be played (no device, no
  // such file, not a PCM WAV file). A sound still playing is cut short by the next one.
  virtual bool Play(const std::string& path) = 0;
};

// Null puts the ALSA sink back.
void SetSoundSink(std::unique_ptr<SoundSink> sink);
bool PlaySoundFile(const std::string& path);

// Records what would be played and answers as told.
class RecordingSoundSink : public SoundSink {
 public:
  struct State {
    std::mutex mutex;
    std::vector<std::string> played;
    bool deviceAvailable = true;
  };
  explicit RecordingSoundSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
  bool Play(const std::string& path) override {
    std::lock_guard lock(state_->mutex);
    if (!state_->deviceAvailable) return false;
    state_->played.push_back(path);
    return true;
  }

 private:
  std::shared_ptr<State> state_;
};

// The PCM layout of a WAV file's sound data, read from its header; false for anything
// else. Exposed for its tests: the file comes from the station folder.
struct WavFormat {
  int channels = 0;
  int rate = 0;
  int bitsPerSample = 0;
  size_t dataOffset = 0;
  size_t dataBytes = 0;
};
bool ParseWav(const std::vector<unsigned char>& file, WavFormat* format);

}  // namespace ui
