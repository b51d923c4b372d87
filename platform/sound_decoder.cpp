#include "platform/sound_decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/native_path.h"
#include "platform/ogg_page_check.h"

namespace {

const int kChunkFrames = 4096;
const int kMixerChannels = 2;
const int kMixerFrameBytes = 4;  // two signed 16-bit samples
const int kLowestRate = 1000;
const int kHighestRate = 384000;

// Source layouts that SDL's converter turns into stereo.
bool channelCountSupported(int channels) {
  return channels == 1 || channels == 2 || channels == 4 || channels == 6;
}

bool rateSupported(long rate) { return rate >= kLowestRate && rate <= kHighestRate; }

// Every file is read whole: SDL's memory reader takes an int size.
const uint64_t kMostFileBytes = INT_MAX;

enum class FileKind { wav, ogg, unknown };

uint32_t little32(const unsigned char* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Walks the RIFF chunks the way SDL's WAV loader reads them: true when a "data"
// chunk comes before the end and no chunk up to it claims more bytes than the
// file holds. SDL allocates each claimed length before reading it, and past the
// end of the file it allocates a length it never read, so such files are
// refused here.
bool wavChunksFit(const std::vector<unsigned char>& bytes) {
  const uint64_t size = bytes.size();
  for (uint64_t at = 12; at + 8 <= size;) {
    const unsigned char* header = &bytes[at];
    uint32_t length = little32(header + 4);
    if (length > size - at - 8) return false;
    if (std::memcmp(header, "data", 4) == 0) return true;
    at += 8 + uint64_t{length};
  }
  return false;
}

// Tells the container apart by its first bytes: "RIFF....WAVE" or "OggS".
FileKind sniffBytes(const std::vector<unsigned char>& bytes) {
  const unsigned char* head = bytes.data();
  if (bytes.size() >= 12 && std::memcmp(head, "RIFF", 4) == 0 &&
      std::memcmp(head + 8, "WAVE", 4) == 0) {
    return wavChunksFit(bytes) ? FileKind::wav : FileKind::unknown;
  }
  if (bytes.size() >= 4 && std::memcmp(head, "OggS", 4) == 0) return FileKind::ogg;
  return FileKind::unknown;
}

// The whole open file, at most the length it had when opened; false for a file
// beyond kMostFileBytes or one that cannot be held in memory.
bool readWholeFile(FILE* file, std::vector<unsigned char>& bytes) {
  const uint64_t length = openFileSize(file);
  if (length > kMostFileBytes) return false;
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  return true;
}

// libvorbisfile's view of the file's bytes: reads, seeks and tells on the
// decoder's copy.
size_t readOggMemory(void* into, size_t size, size_t count, void* source) {
  OggMemory& memory = *static_cast<OggMemory*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (memory.bytes.size() - memory.at) / size);
  std::memcpy(into, memory.bytes.data() + memory.at, items * size);
  memory.at += items * size;
  return items;
}

int seekOggMemory(void* source, ogg_int64_t offset, int whence) {
  OggMemory& memory = *static_cast<OggMemory*>(source);
  const ogg_int64_t size = static_cast<ogg_int64_t>(memory.bytes.size());
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? memory.at : size;
  if (offset < -base || offset > size - base) return -1;
  memory.at = static_cast<size_t>(base + offset);
  return 0;
}

long tellOggMemory(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->at); }

const ov_callbacks kOggMemoryCallbacks = {readOggMemory, seekOggMemory, nullptr, tellOggMemory};

}  // namespace

SoundDecoder::~SoundDecoder() {
  if (wavData_ != nullptr) SDL_FreeWAV(wavData_);
  if (ogg_ != nullptr) {
    ov_clear(ogg_);
    delete ogg_;
  }
}

DecodeStatus SoundDecoder::open(const char* path) {
  FILE* file = openPath(path, "rb");  // a named pipe or a device reads as missing
  if (file == nullptr) return DecodeStatus::fileMissing;
  std::vector<unsigned char> bytes;
  const bool read = readWholeFile(file, bytes);
  std::fclose(file);
  return read ? openBytes(std::move(bytes)) : DecodeStatus::badFormat;
}

DecodeStatus SoundDecoder::openBytes(std::vector<unsigned char> bytes) {
  if (bytes.size() > kMostFileBytes) return DecodeStatus::badFormat;
  switch (sniffBytes(bytes)) {
    case FileKind::wav: return openWav(bytes);
    case FileKind::ogg:
      oggSource_.bytes = std::move(bytes);
      oggSource_.at = 0;
      return openOgg();
    case FileKind::unknown: break;
  }
  return DecodeStatus::badFormat;
}

DecodeStatus SoundDecoder::openWav(const std::vector<unsigned char>& bytes) {
  SDL_AudioSpec layout;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr || SDL_LoadWAV_RW(source, 1, &layout, &wavData_, &wavBytes_) == nullptr) {
    wavData_ = nullptr;
    return DecodeStatus::badFormat;
  }
  if (!channelCountSupported(layout.channels) || !rateSupported(layout.freq) ||
      !prepareConversion(layout.format, layout.channels, layout.freq)) {
    return DecodeStatus::badFormat;
  }
  lengthFrames_ = wavBytes_ / sourceFrameBytes_;
  kind_ = Kind::wav;
  return DecodeStatus::ok;
}

DecodeStatus SoundDecoder::openOgg() {
  // libogg never sees a page that could corrupt its heap.
  if (keepCheckedOggPages(oggSource_.bytes) == 0) return DecodeStatus::badFormat;
  ogg_ = new OggVorbis_File;
  if (ov_open_callbacks(&oggSource_, ogg_, nullptr, 0, kOggMemoryCallbacks) != 0) {
    delete ogg_;
    ogg_ = nullptr;
    return DecodeStatus::badFormat;
  }
  const vorbis_info* info = ov_info(ogg_, -1);
  if (info == nullptr || !channelCountSupported(info->channels) || !rateSupported(info->rate) ||
      !prepareConversion(AUDIO_S16SYS, info->channels, static_cast<int>(info->rate))) {
    return DecodeStatus::badFormat;
  }
  ogg_int64_t total = ov_pcm_total(ogg_, -1);
  lengthFrames_ =
      total < 0 ? UINT32_MAX : static_cast<uint32_t>(std::min<ogg_int64_t>(total, UINT32_MAX));
  kind_ = Kind::ogg;
  return DecodeStatus::ok;
}

// Same rate on both sides: SDL converts only the sample format and the channel layout.
bool SoundDecoder::prepareConversion(Uint16 format, int channels, int rate) {
  if (SDL_BuildAudioCVT(&conversion_, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                        kMixerChannels, rate) < 0) {
    return false;
  }
  rate_ = rate;
  sourceFrameBytes_ = (format & 0xFF) / 8 * channels;
  if (sourceFrameBytes_ <= 0) return false;
  scratch_.resize(static_cast<size_t>(kChunkFrames) * sourceFrameBytes_ *
                  std::max(1, conversion_.len_mult));
  return true;
}

void SoundDecoder::seek(uint32_t frame) {
  frame = std::min(frame, lengthFrames_);
  if (kind_ == Kind::ogg) {
    oggEnded_ = frame >= lengthFrames_ || ov_pcm_seek(ogg_, frame) != 0;
  }
  nextFrame_ = frame;
}

int SoundDecoder::readChunk(std::vector<int16_t>& samples) {
  samples.clear();
  const int maxBytes = kChunkFrames * sourceFrameBytes_;
  int bytes = 0;
  if (kind_ == Kind::wav) bytes = readWavBytes(maxBytes);
  if (kind_ == Kind::ogg) bytes = readOggBytes(maxBytes);
  if (bytes <= 0) return 0;
  nextFrame_ += bytes / sourceFrameBytes_;
  return convertScratch(bytes, samples);
}

int SoundDecoder::readWavBytes(int maxBytes) {
  uint32_t frames = std::min<uint32_t>(maxBytes / sourceFrameBytes_, lengthFrames_ - nextFrame_);
  int bytes = static_cast<int>(frames) * sourceFrameBytes_;
  std::memcpy(scratch_.data(), wavData_ + static_cast<size_t>(nextFrame_) * sourceFrameBytes_,
              bytes);
  return bytes;
}

// Fills the scratch with up to maxBytes of decoded samples; stops at the end of
// the file, on a decoding error, or where a link changes the rate or channels.
int SoundDecoder::readOggBytes(int maxBytes) {
  const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
  const int channels = sourceFrameBytes_ / 2;
  int got = 0;
  while (!oggEnded_ && got < maxBytes) {
    int link = 0;
    long read = ov_read(ogg_, reinterpret_cast<char*>(scratch_.data()) + got, maxBytes - got,
                        bigEndian, 2, 1, &link);
    if (read == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (read <= 0) {
      oggEnded_ = true;
      break;
    }
    const vorbis_info* info = ov_info(ogg_, link);
    if (info == nullptr || info->rate != rate_ || info->channels != channels) {
      oggEnded_ = true;
      break;
    }
    got += static_cast<int>(read);
  }
  return got - got % sourceFrameBytes_;
}

int SoundDecoder::convertScratch(int bytes, std::vector<int16_t>& samples) {
  int converted = bytes;
  if (conversion_.needed) {
    conversion_.buf = scratch_.data();
    conversion_.len = bytes;
    if (SDL_ConvertAudio(&conversion_) < 0) return 0;
    converted = conversion_.len_cvt;
  }
  int frames = converted / kMixerFrameBytes;
  samples.resize(static_cast<size_t>(frames) * kMixerChannels);
  std::memcpy(samples.data(), scratch_.data(), static_cast<size_t>(frames) * kMixerFrameBytes);
  return frames;
}
