// The sound layer: the WAV header reader takes the station's own alarm file, so anything in
// it must give a clean no; the recording sink stands in for the device.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Sound.h"

namespace {

std::vector<unsigned char> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize,
                               size_t dataPresent) {
  std::vector<unsigned char> b;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { b.push_back(static_cast<unsigned char>(v)); b.push_back(static_cast<unsigned char>(v >> 8)); };
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i])); };
  tag("RIFF"), put32(36 + dataSize), tag("WAVE");
  tag("fmt "), put32(16), put16(format), put16(channels), put32(rate), put32(rate * channels * bits / 8),
      put16(static_cast<uint16_t>(channels * bits / 8)), put16(bits);
  tag("data"), put32(dataSize);
  b.resize(b.size() + dataPresent, 128);
  return b;
}

TEST(Sound, WavHeadersAreReadOrRefused) {
  struct Case { const char* what; std::vector<unsigned char> file; bool ok; size_t bytes; };
  const std::vector<Case> cases = {
      {"8-bit mono", Wav(1, 1, 8000, 8, 100, 100), true, 100},
      {"16-bit stereo", Wav(1, 2, 44100, 16, 400, 400), true, 400},
      {"data cut short plays what there is", Wav(1, 1, 8000, 8, 1000000, 10), true, 10},
      {"not PCM", Wav(3, 1, 8000, 32, 100, 100), false, 0},
      {"no channels", Wav(1, 0, 8000, 8, 100, 100), false, 0},
      {"absurd rate", Wav(1, 1, 5, 8, 100, 100), false, 0},
      {"odd sample size", Wav(1, 1, 8000, 12, 100, 100), false, 0},
      {"empty", {}, false, 0},
      {"not RIFF", std::vector<unsigned char>(64, 'x'), false, 0},
  };
  for (const Case& c : cases) {
    ui::WavFormat f;
    EXPECT_EQ(ui::ParseWav(c.file, &f), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(f.dataBytes, c.bytes) << c.what;
    }
  }
  // A header cut anywhere is refused without reading past the end.
  const std::vector<unsigned char> whole = Wav(1, 1, 8000, 8, 100, 100);
  for (size_t n = 0; n < 44; ++n) {
    ui::WavFormat f;
    EXPECT_FALSE(ui::ParseWav(std::vector<unsigned char>(whole.begin(), whole.begin() + n), &f)) << n;
  }
}

TEST(Sound, TheRecordingSinkStandsInForTheDevice) {
  auto state = std::make_shared<ui::RecordingSoundSink::State>();
  ui::SetSoundSink(std::make_unique<ui::RecordingSoundSink>(state));
  EXPECT_TRUE(ui::PlaySoundFile("/station/alarm.wav"));
  state->deviceAvailable = false;
  EXPECT_FALSE(ui::PlaySoundFile("/station/alarm.wav")) << "no device: the caller is told";
  ui::SetSoundSink(nullptr);
  EXPECT_EQ(state->played, std::vector<std::string>{"/station/alarm.wav"});
  // The device sink refuses a file that is not there, device or not.
  EXPECT_FALSE(ui::PlaySoundFile("/nonexistent/alarm.wav"));
}

}  // namespace
