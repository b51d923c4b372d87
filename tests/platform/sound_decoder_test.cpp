// Sound decoder on bytes in memory: the same frames as the file it was read
// from, for WAV layouts and Ogg Vorbis, also after a seek (an Ogg file seeks
// through the memory it keeps); what it refuses from memory is a bad format,
// never a missing file.
#include "platform/sound_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::TempDir;

std::vector<unsigned char> bytesOf(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// Every frame from the decoder's position to the end.
std::vector<int16_t> framesToTheEnd(SoundDecoder& decoder) {
  std::vector<int16_t> all, chunk;
  while (decoder.readChunk(chunk) > 0) all.insert(all.end(), chunk.begin(), chunk.end());
  return all;
}

TEST(SoundDecoderMemory, GivesTheFramesOfTheFileItWasReadFrom) {
  TempDir folder;
  struct Case {
    const char* name;
    std::string bytes;  // written to the file; empty for the Ogg file made by the encoder
  };
  std::vector<Case> cases = {
      {"mono16.wav",
       soundfixtures::wavBytes(22050, 1, 16, soundfixtures::toneSamples(22050, 1, 16, 10000))},
      {"stereo8.wav",
       soundfixtures::wavBytes(11025, 2, 8, soundfixtures::toneSamples(11025, 2, 8, 2000, 300))},
  };
  const bool ogg = soundfixtures::writeToneOgg(folder.file("tone.ogg"), 300, 44100, 2);
  if (ogg) cases.push_back({"tone.ogg", ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    if (!c.bytes.empty()) testsupport::writeFile(path, c.bytes);
    SoundDecoder fromFile, fromMemory;
    ASSERT_EQ(fromFile.open(path.c_str()), DecodeStatus::ok);
    ASSERT_EQ(fromMemory.openBytes(bytesOf(testsupport::readFile(path))), DecodeStatus::ok);
    EXPECT_EQ(fromMemory.rate(), fromFile.rate());
    EXPECT_EQ(fromMemory.lengthFrames(), fromFile.lengthFrames());
    const std::vector<int16_t> whole = framesToTheEnd(fromMemory);
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(whole, framesToTheEnd(fromFile));
    const uint32_t middle = fromFile.lengthFrames() / 2;
    fromFile.seek(middle);
    fromMemory.seek(middle);
    EXPECT_EQ(framesToTheEnd(fromMemory), framesToTheEnd(fromFile));
  }
  if (!ogg) GTEST_SKIP() << "libvorbisenc not available: the Ogg file not tried";
}

TEST(SoundDecoderMemory, RefusesWhatItCannotDecodeAsABadFormat) {
  const std::string wav =
      soundfixtures::wavBytes(8000, 1, 16, soundfixtures::toneSamples(8000, 1, 16, 100));
  std::string nothingHeld = wav.substr(0, 44);
  nothingHeld[43] = '\x7F';  // the data chunk claims far more than the file holds: nothing
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"text", "not a sound at all"},
      {"Ogg signature only", "OggS" + std::string(200, '\x01')},
      {"WAV cut in its header", wav.substr(0, 30)},
      {"WAV data chunk claiming bytes where the file holds none", nothingHeld},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoundDecoder decoder;
    EXPECT_EQ(decoder.openBytes(bytesOf(c.bytes)), DecodeStatus::badFormat);
    std::vector<int16_t> samples;
    EXPECT_EQ(decoder.readChunk(samples), 0);
  }
}

}  // namespace
