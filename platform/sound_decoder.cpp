#include "platform/sound_decoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/native_path.h"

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

enum class FileKind { missing, wav, ogg, unknown };

uint32_t little32(const unsigned char* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Walks the RIFF chunks the way SDL's WAV loader reads them: true when a "data"
// chunk comes before the end and no chunk up to it claims more bytes than the
// file holds. SDL allocates each claimed length before reading it, and past the
// end of the file it allocates a length it never read, so such files are
// refused here.
bool wavChunksFit(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long size = std::ftell(file);
  for (long at = 12; at + 8 <= size;) {
    unsigned char header[8];
    if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8) return false;
    uint32_t length = little32(header + 4);
    if (length > static_cast<uint64_t>(size - at - 8)) return false;
    if (std::memcmp(header, "data", 4) == 0) return true;
    at += 8 + static_cast<long>(length);
  }
  return false;
}

// Tells the container apart by its first bytes: "RIFF....WAVE" or "OggS".
FileKind sniffFile(const char* path) {
  FILE* file = openNative(path, "rb");  // a named pipe or a device reads as missing
  if (file == nullptr) return FileKind::missing;
  unsigned char head[12] = {};
  size_t got = std::fread(head, 1, sizeof head, file);
  FileKind kind = FileKind::unknown;
  if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    kind = wavChunksFit(file) ? FileKind::wav : FileKind::unknown;
  } else if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) {
    kind = FileKind::ogg;
  }
  std::fclose(file);
  return kind;
}

}  // namespace

SoundDecoder::~SoundDecoder() {
  if (wavData_ != nullptr) SDL_FreeWAV(wavData_);
  if (ogg_ != nullptr) {
    ov_clear(ogg_);
    delete ogg_;
  }
}

DecodeStatus SoundDecoder::open(const char* givenPath) {
  const std::string native = nativePath(givenPath);
  const char* path = native.c_str();
  switch (sniffFile(path)) {
    case FileKind::missing: return DecodeStatus::fileMissing;
    case FileKind::wav: return openWav(path);
    case FileKind::ogg: return openOgg(path);
    case FileKind::unknown: break;
  }
  return DecodeStatus::badFormat;
}

DecodeStatus SoundDecoder::openWav(const char* path) {
  SDL_AudioSpec layout;
  if (SDL_LoadWAV(path, &layout, &wavData_, &wavBytes_) == nullptr) {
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

DecodeStatus SoundDecoder::openOgg(const char* path) {
  ogg_ = new OggVorbis_File;
  if (ov_fopen(path, ogg_) != 0) {  // closes the file itself on failure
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
