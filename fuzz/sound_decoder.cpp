// libFuzzer target for sound decoding: each input is opened from memory by the
// decoder, read whole chunk by chunk (as a sound loaded into memory is), then
// read again after seeks to the middle and the start (as a stream is when a
// channel's position is set). Checks that chunks hold whole stereo frames, that
// the position moves by exactly the frames handed out, and that a seek lands
// where it was asked to. (An Ogg file may hand out more frames than the length
// its last page gives, so the length bounds nothing.)
#include "platform/sound_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Reads chunks until the end, or up to chunkLimit of them.
void readChunks(SoundDecoder& decoder, int chunkLimit) {
  std::vector<int16_t> samples;
  for (int i = 0; i < chunkLimit; ++i) {
    const uint32_t before = decoder.nextFrame();
    const int got = decoder.readChunk(samples);
    if (got == 0) break;
    check(got > 0 && samples.size() == 2 * static_cast<size_t>(got));
    check(decoder.nextFrame() == before + static_cast<uint32_t>(got));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoundDecoder decoder;
  if (decoder.openBytes(std::vector<unsigned char>(data, data + size)) != DecodeStatus::ok) {
    return 0;
  }
  check(decoder.rate() >= 1000 && decoder.rate() <= 384000 && decoder.nextFrame() == 0);
  const uint32_t length = decoder.lengthFrames();
  readChunks(decoder, INT32_MAX);
  decoder.seek(length / 2);
  check(decoder.nextFrame() == length / 2);
  readChunks(decoder, 2);
  decoder.seek(0);
  readChunks(decoder, 1);
  return 0;
}
