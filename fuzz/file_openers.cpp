// Fuzz target: the readers that take a path, on a real file (the scratch file of
// util_fuzz_file.h) holding the input: the sound decoder's open, the text
// reader's open and the settings file's loadLines. Checks that each gives what
// its counterpart on the same bytes in memory gives: the sound's status, rate,
// length and frames (read whole, and again after a seek to the middle), the text
// reader's bytes with the zero after them, the settings' lines and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/util_fuzz_file.h"
#include "platform/sound_decoder.h"
#include "util/settings_file.h"
#include "util/text_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Up to chunkLimit chunks of frames from the decoder's position.
std::vector<int16_t> framesFrom(SoundDecoder& decoder, int chunkLimit) {
  std::vector<int16_t> all, chunk;
  for (int i = 0; i < chunkLimit && decoder.readChunk(chunk) > 0; ++i) {
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  return all;
}

void compareSounds(const std::string& path, const uint8_t* data, size_t size) {
  SoundDecoder fromFile, fromMemory;
  const DecodeStatus status = fromFile.open(path.c_str());
  check(status == fromMemory.openBytes(std::vector<unsigned char>(data, data + size)));
  if (status != DecodeStatus::ok) return;
  check(fromFile.rate() == fromMemory.rate());
  check(fromFile.lengthFrames() == fromMemory.lengthFrames());
  check(framesFrom(fromFile, 256) == framesFrom(fromMemory, 256));
  fromFile.seek(fromFile.lengthFrames() / 2);
  fromMemory.seek(fromMemory.lengthFrames() / 2);
  check(fromFile.nextFrame() == fromMemory.nextFrame());
  check(framesFrom(fromFile, 4) == framesFrom(fromMemory, 4));
}

void compareTexts(const std::string& path, const uint8_t* data, size_t size) {
  TextReader reader;
  check(reader.open(path));
  check(reader.size == static_cast<int>(size) && reader.cursor == reader.data);
  check(size == 0 || std::memcmp(reader.data, data, size) == 0);
  check(reader.data[reader.size] == '\0');
}

void compareSettings(const std::string& path, const uint8_t* data, size_t size) {
  SettingsFile fromFile, fromMemory;
  fromFile.loadLines(path, true);
  check(fromMemory.loadText(std::string(reinterpret_cast<const char*>(data), size), true));
  check(fromFile.lines == fromMemory.lines && fromFile.values == fromMemory.values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzzfile::writeScratch(data, size);
  compareSounds(path, data, size);
  compareTexts(path, data, size);
  compareSettings(path, data, size);
  return 0;
}
