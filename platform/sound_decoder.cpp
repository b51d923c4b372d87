#include "platform/sound_decoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/media_libraries_private.h"
#include "platform/native_path.h"
#include "platform/ogg_page_check.h"

namespace {

const int kChunkFrames = 4096;
const int kLowestRate = 1000;
const int kHighestRate = 384000;
const float kMinus3dB = 0.70710678f;

// Every Ogg file is read whole; no file is larger than this.
const uint64_t kMostFileBytes = INT_MAX;

enum class FileKind { wav, ogg, other };

uint32_t little32(const unsigned char* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

unsigned little16(const unsigned char* at) { return at[0] | (at[1] << 8); }

// ---- The sample file source: libsndfile's view of the bytes or of the open file.

size_t readSourceAt(const SampleFileSource& source, uint64_t at, void* into, size_t count) {
  if (at >= source.size) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, source.size - at));
  if (source.file == nullptr) {
    std::memcpy(into, source.bytes.data() + at, count);
  } else {
    if (fseeko(source.file, static_cast<off_t>(at), SEEK_SET) != 0) return 0;
    count = std::fread(into, 1, count, source.file);
  }
  // The mended length, where it overlaps what was read.
  unsigned char* bytes = static_cast<unsigned char*>(into);
  for (uint64_t i = 0; i < 4; ++i) {
    uint64_t where = source.mendedAt + i;
    if (source.mendedAt != UINT64_MAX && where >= at && where < at + count) {
      bytes[where - at] = source.mended[i];
    }
  }
  return count;
}

sf_count_t sourceLength(void* user) { return static_cast<SampleFileSource*>(user)->size; }

sf_count_t seekSource(sf_count_t offset, int whence, void* user) {
  SampleFileSource& source = *static_cast<SampleFileSource*>(user);
  const sf_count_t size = static_cast<sf_count_t>(source.size);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? static_cast<sf_count_t>(source.at)
                                               : size;
  if (offset < -base) return -1;
  source.at = static_cast<uint64_t>(base + offset);
  return static_cast<sf_count_t>(source.at);
}

sf_count_t readSource(void* into, sf_count_t count, void* user) {
  SampleFileSource& source = *static_cast<SampleFileSource*>(user);
  if (count <= 0) return 0;
  size_t got = readSourceAt(source, source.at, into, static_cast<size_t>(count));
  source.at += got;
  return static_cast<sf_count_t>(got);
}

sf_count_t writeNothing(const void*, sf_count_t, void*) { return 0; }

sf_count_t tellSource(void* user) { return static_cast<SampleFileSource*>(user)->at; }

SF_VIRTUAL_IO sampleFileCallbacks = {sourceLength, seekSource, readSource, writeNothing,
                                     tellSource};

// ---- WAV chunks.

// True when the bytes from at to the end of the source are whole chunks.
bool wholeChunksFrom(const SampleFileSource& source, uint64_t at) {
  while (at + 8 <= source.size) {
    unsigned char header[8];
    if (readSourceAt(source, at, header, 8) != 8) return false;
    uint32_t length = little32(header + 4);
    at += 8 + uint64_t{length} + (length & 1);
  }
  return at == source.size || at == source.size + 1;  // a last pad byte may be missing
}

// Walks the RIFF chunks: false for a "fmt " chunk that claims no channel, no rate
// or no block align (decoders divide by them). A data chunk whose length is 0
// with no chunk after it, 0xFFFFFFFF (what a recorder leaves when it is killed),
// or past the end of the file, gets the length that the file holds.
bool mendWavChunks(SampleFileSource& source) {
  for (uint64_t at = 12; at + 8 <= source.size;) {
    unsigned char header[8];
    if (readSourceAt(source, at, header, 8) != 8) return true;
    const uint32_t length = little32(header + 4);
    const uint64_t rest = source.size - at - 8;
    if (std::memcmp(header, "fmt ", 4) == 0 && length >= 16 && rest >= 16) {
      unsigned char format[16];
      if (readSourceAt(source, at + 8, format, 16) != 16) return false;
      if (little16(format + 2) == 0 || little32(format + 4) == 0 || little16(format + 12) == 0) {
        return false;
      }
    }
    if (std::memcmp(header, "data", 4) == 0) {
      const bool cut = length == 0xFFFFFFFF || length > rest;
      const bool unset = length == 0 && rest > 0 && !wholeChunksFrom(source, at + 8);
      if (cut || unset) {
        const uint32_t held = static_cast<uint32_t>(std::min<uint64_t>(rest, 0xFFFFFFFE));
        source.mendedAt = at + 4;
        for (int i = 0; i < 4; ++i) source.mended[i] = static_cast<unsigned char>(held >> (8 * i));
      }
      return true;
    }
    at += 8 + uint64_t{length} + (length & 1);
  }
  return true;
}

FileKind kindOf(const unsigned char* head, size_t size) {
  if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return FileKind::wav;
  }
  if (size >= 4 && std::memcmp(head, "OggS", 4) == 0) return FileKind::ogg;
  return FileKind::other;
}

// ---- The Ogg byte source: libvorbisfile reads, seeks and tells on the decoder's copy.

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

// ---- Down-mix.

// The left and right shares of a speaker position.
void sharesOf(int position, float& left, float& right) {
  switch (position) {
    case SF_CHANNEL_MAP_MONO: left = right = 1.0f; return;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER: left = 1.0f, right = 0.0f; return;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER: left = 0.0f, right = 1.0f; return;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: left = kMinus3dB, right = 0.0f; return;
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: left = 0.0f, right = kMinus3dB; return;
    default: left = right = kMinus3dB; return;  // centres, LFE, anything else
  }
}

const int FL = SF_CHANNEL_MAP_FRONT_LEFT, FR = SF_CHANNEL_MAP_FRONT_RIGHT;
const int FC = SF_CHANNEL_MAP_FRONT_CENTER, LFE = SF_CHANNEL_MAP_LFE;
const int BL = SF_CHANNEL_MAP_REAR_LEFT, BR = SF_CHANNEL_MAP_REAR_RIGHT;
const int BC = SF_CHANNEL_MAP_REAR_CENTER;
const int SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT;

// Speaker positions by channel count (index count - 1), for a WAV file without a
// channel mask and for Ogg Vorbis.
const int kWavOrder[SoundDecoder::kMostChannels][SoundDecoder::kMostChannels] = {
    {SF_CHANNEL_MAP_MONO},
    {FL, FR},
    {FL, FR, FC},
    {FL, FR, BL, BR},
    {FL, FR, FC, BL, BR},
    {FL, FR, FC, LFE, BL, BR},
    {FL, FR, FC, LFE, BC, SL, SR},
    {FL, FR, FC, LFE, BL, BR, SL, SR},
};
const int kVorbisOrder[SoundDecoder::kMostChannels][SoundDecoder::kMostChannels] = {
    {SF_CHANNEL_MAP_MONO},
    {FL, FR},
    {FL, FC, FR},
    {FL, FR, BL, BR},
    {FL, FC, FR, BL, BR},
    {FL, FC, FR, BL, BR, LFE},
    {FL, FC, FR, SL, SR, BC, LFE},
    {FL, FC, FR, SL, SR, BL, BR, LFE},
};

int16_t roundedSample(float value) {
  long rounded = std::lrint(value * 32768.0f);
  return static_cast<int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

}  // namespace

SoundDecoder::~SoundDecoder() {
  if (sampleFile_ != nullptr) sndfileLibrary().sf_close(sampleFile_);
  if (sampleSource_.file != nullptr) std::fclose(sampleSource_.file);
  if (ogg_ != nullptr) {
    vorbisfileLibrary().ov_clear(ogg_);
    delete ogg_;
  }
}

DecodeStatus SoundDecoder::open(const char* path) {
  FILE* file = openPath(path, "rb");  // a named pipe or a device reads as missing
  if (file == nullptr) return DecodeStatus::fileMissing;
  const uint64_t size = openFileSize(file);
  unsigned char head[12] = {};
  const size_t headBytes = std::fread(head, 1, sizeof head, file);
  if (size > kMostFileBytes) {
    std::fclose(file);
    return DecodeStatus::badFormat;
  }
  const FileKind kind = kindOf(head, headBytes);
  if (kind == FileKind::ogg) {
    std::vector<unsigned char> bytes;
    // The whole file as long as it was when opened (already checked against kMostFileBytes).
    const bool read = std::fseek(file, 0, SEEK_SET) == 0 &&
                      readOpenFileUpTo(file, size, bytes) == WholeRead::whole;
    std::fclose(file);
    return read ? openBytes(std::move(bytes)) : DecodeStatus::badFormat;
  }
  sampleSource_.file = file;  // read as it plays, closed with the decoder
  sampleSource_.size = size;
  if (kind == FileKind::wav && !mendWavChunks(sampleSource_)) {
    return DecodeStatus::badFormat;
  }
  return openSampleFile();
}

DecodeStatus SoundDecoder::openBytes(std::vector<unsigned char> bytes) {
  if (bytes.size() > kMostFileBytes || kind_ != Kind::none) return DecodeStatus::badFormat;
  const FileKind kind = kindOf(bytes.data(), bytes.size());
  if (kind == FileKind::ogg) {
    oggSource_.bytes = std::move(bytes);
    oggSource_.at = 0;
    if (openOgg() == DecodeStatus::ok) return DecodeStatus::ok;
    bytes = std::move(oggSource_.bytes);  // Ogg but not Vorbis: Opus or FLAC, say
    oggSource_.bytes.clear();
  }
  sampleSource_.size = bytes.size();
  sampleSource_.bytes = std::move(bytes);
  if (kind == FileKind::wav && !mendWavChunks(sampleSource_)) return DecodeStatus::badFormat;
  return openSampleFile();
}

// The channel count and rate of the file, and each channel's shares of the sides.
bool SoundDecoder::takeLayout(int channels, long rate) {
  if (channels < 1 || channels > kMostChannels || rate < kLowestRate || rate > kHighestRate) {
    return false;
  }
  channels_ = channels;
  rate_ = static_cast<int>(rate);
  const int* order = kWavOrder[channels - 1];
  int mask[kMostChannels] = {};
  if (channels == 1) {
    order = kWavOrder[0];  // one channel plays on both sides, whatever its position
  } else if (kind_ == Kind::ogg) {
    order = kVorbisOrder[channels - 1];
  } else if (sndfileLibrary().sf_command(sampleFile_, SFC_GET_CHANNEL_MAP_INFO, mask, sizeof(int) * channels) ==
                 SF_TRUE &&
             std::none_of(mask, mask + channels, [](int at) { return at == 0; })) {
    order = mask;
  }
  for (int c = 0; c < channels; ++c) sharesOf(order[c], leftGain_[c], rightGain_[c]);
  scratch_.assign(static_cast<size_t>(kChunkFrames) * channels, 0.0f);
  return true;
}

DecodeStatus SoundDecoder::openSampleFile() {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  sampleSource_.at = 0;
  sampleFile_ = sndfileLibrary().sf_open_virtual(&sampleFileCallbacks, SFM_READ, &info, &sampleSource_);
  if (sampleFile_ == nullptr) return DecodeStatus::badFormat;
  kind_ = Kind::sampleFile;
  if (info.frames <= 0 || !takeLayout(info.channels, info.samplerate)) {
    kind_ = Kind::none;
    return DecodeStatus::badFormat;
  }
  lengthFrames_ = static_cast<uint32_t>(std::min<sf_count_t>(info.frames, UINT32_MAX));
  return DecodeStatus::ok;
}

DecodeStatus SoundDecoder::openOgg() {
  // libogg never sees a page that could corrupt its heap.
  if (keepCheckedOggPages(oggSource_.bytes) == 0) return DecodeStatus::badFormat;
  ogg_ = new OggVorbis_File;
  if (vorbisfileLibrary().ov_open_callbacks(&oggSource_, ogg_, nullptr, 0, kOggMemoryCallbacks) != 0) {
    delete ogg_;
    ogg_ = nullptr;
    return DecodeStatus::badFormat;
  }
  kind_ = Kind::ogg;
  const vorbis_info* first = vorbisfileLibrary().ov_info(ogg_, 0);
  // Opening leaves libvorbisfile in a later link of a chained file: back to the start.
  if (first == nullptr || !takeLayout(first->channels, first->rate) || vorbisfileLibrary().ov_pcm_seek(ogg_, 0) != 0) {
    kind_ = Kind::none;
    return DecodeStatus::badFormat;
  }
  // The length is that of the links that play: up to the first of another layout.
  ogg_int64_t total = 0;
  for (int link = 0; link < vorbisfileLibrary().ov_streams(ogg_); ++link) {
    const vorbis_info* info = vorbisfileLibrary().ov_info(ogg_, link);
    const ogg_int64_t frames = vorbisfileLibrary().ov_pcm_total(ogg_, link);
    if (info == nullptr || info->rate != first->rate || info->channels != first->channels) break;
    if (frames < 0) {
      total = -1;
      break;
    }
    total += frames;
  }
  lengthFrames_ =
      total < 0 ? UINT32_MAX : static_cast<uint32_t>(std::min<ogg_int64_t>(total, UINT32_MAX));
  return DecodeStatus::ok;
}

void SoundDecoder::seek(uint32_t frame) {
  frame = std::min(frame, lengthFrames_);
  if (kind_ == Kind::ogg) {
    oggEnded_ = frame >= lengthFrames_ || vorbisfileLibrary().ov_pcm_seek(ogg_, frame) != 0;
  }
  if (kind_ == Kind::sampleFile) sndfileLibrary().sf_seek(sampleFile_, frame, SEEK_SET);
  nextFrame_ = frame;
}

int SoundDecoder::readChunk(std::vector<int16_t>& samples) {
  samples.clear();
  if (kind_ == Kind::none || nextFrame_ >= lengthFrames_) return 0;
  const int maxFrames =
      static_cast<int>(std::min<uint32_t>(kChunkFrames, lengthFrames_ - nextFrame_));
  const int frames =
      kind_ == Kind::ogg ? readOggFrames(maxFrames) : readSampleFileFrames(maxFrames);
  if (frames <= 0) return 0;
  nextFrame_ += static_cast<uint32_t>(frames);
  return downMix(frames, samples);
}

int SoundDecoder::readSampleFileFrames(int maxFrames) {
  return static_cast<int>(sndfileLibrary().sf_readf_float(sampleFile_, scratch_.data(), maxFrames));
}

// Fills the scratch with up to maxFrames decoded frames; stops at the end of the
// file, on a decoding error, or where a link changes the rate or channels.
int SoundDecoder::readOggFrames(int maxFrames) {
  int got = 0;
  while (!oggEnded_ && got < maxFrames) {
    int link = 0;
    float** pcm = nullptr;
    long read = vorbisfileLibrary().ov_read_float(ogg_, &pcm, maxFrames - got, &link);
    if (read == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    const vorbis_info* info = read > 0 ? vorbisfileLibrary().ov_info(ogg_, link) : nullptr;
    if (info == nullptr || info->rate != rate_ || info->channels != channels_) {
      oggEnded_ = true;
      break;
    }
    for (long f = 0; f < read; ++f) {
      for (int c = 0; c < channels_; ++c) scratch_[(got + f) * channels_ + c] = pcm[c][f];
    }
    got += static_cast<int>(read);
  }
  return got;
}

int SoundDecoder::downMix(int frames, std::vector<int16_t>& samples) const {
  samples.resize(static_cast<size_t>(frames) * 2);
  const float* in = scratch_.data();
  for (int f = 0; f < frames; ++f, in += channels_) {
    float left = 0.0f, right = 0.0f;
    for (int c = 0; c < channels_; ++c) {
      left += in[c] * leftGain_[c];
      right += in[c] * rightGain_[c];
    }
    samples[f * 2] = roundedSample(left);
    samples[f * 2 + 1] = roundedSample(right);
  }
  return frames;
}
