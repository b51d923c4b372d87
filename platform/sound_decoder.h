// Sound file decoding for the sound library layer.
//
// Turns a sound file into mixer frames: interleaved left/right signed 16-bit
// samples in native byte order, at the file's own sample rate. Ogg Vorbis is read
// with libvorbisfile; WAV in every common form (8 to 32-bit integers, 32 and
// 64-bit float, mu-law, A-law, ADPCM, WAVE_FORMAT_EXTENSIBLE) and whatever else
// libsndfile reads (FLAC, AIFF, Ogg Opus) with libsndfile. Samples are decoded to
// float, down-mixed to stereo and rounded once to 16 bits; the rate is left
// alone, the mixer resamples.
//
// Down-mix (by the WAV channel mask, else the usual WAV order for the channel
// count; the Vorbis channel order for Ogg): front left and right go to their own
// side at full level, a mono file to both; the centre, a back or top centre and
// the LFE channel go to both sides at -3 dB (1/sqrt 2); side, back and top
// channels go to their own side at -3 dB. The sum is clipped to 16 bits.
//
// WAV layouts are read as they are found: any chunk before or after "fmt ",
// odd-sized chunks with their pad byte; a data chunk whose length is 0 (with no
// chunk after it), 0xFFFFFFFF or past the end of the file holds what the file
// has up to its end, so a recording cut short plays what it holds. A "fmt "
// chunk with 0 channels, rate or block align is refused before libsndfile reads
// it. A file with no sample at all is refused.
//
// A decoder hands out the file in chunks (streams decode as they play); a whole
// file is just every chunk in turn, so both give the same frames and lengths.
// openBytes decodes from bytes in memory; open reads an Ogg file whole and hands
// it to the same code, and reads any other file from the open file, chunk by
// chunk, so a long WAV stream is never held whole.
// Limits: 1 to 8 source channels, rates from 1000 to 384000 Hz, files up to
// 2 GiB - 1 bytes. A chained Ogg file plays from its first link up to the first
// link whose rate or channel count differs from the first one, and its length is
// that of the links that play; an Ogg file plays no further than the length its
// last page gives.
//
// Failures: open and openBytes return a DecodeStatus; nothing here ends the program but
// libsndfile or libvorbisfile missing when first needed (the fatal report naming it).
// Depends on: libvorbisfile, libsndfile (opened on first use, platform/media_libraries).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct OggVorbis_File;
struct sf_private_tag;

enum class DecodeStatus { ok, fileMissing, badFormat };

// Where libvorbisfile reads an Ogg file from: the decoder's copy of its bytes.
struct OggMemory {
  std::vector<unsigned char> bytes;
  size_t at = 0;  // the next byte read
};

// Where libsndfile reads a file from: its bytes in memory, or the open file; a
// WAV data chunk's length may be mended (four bytes read in place of the file's).
struct SampleFileSource {
  std::vector<unsigned char> bytes;  // the file's bytes when decoded from memory
  FILE* file = nullptr;              // otherwise the open file, closed with the decoder
  uint64_t size = 0;
  uint64_t at = 0;  // the next byte read
  uint64_t mendedAt = UINT64_MAX;
  unsigned char mended[4] = {};
};

class SoundDecoder {
 public:
  static constexpr int kMostChannels = 8;  // source channels a file may have

  SoundDecoder() = default;
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;
  ~SoundDecoder();

  // Opens the file at path; fileMissing where it is not a readable regular file,
  // badFormat where it is larger than 2 GiB - 1 bytes or cannot be decoded.
  DecodeStatus open(const char* path);
  // Opens a sound file held in bytes, chosen by its first bytes; ok or badFormat.
  // The first chunk starts at frame 0.
  DecodeStatus openBytes(std::vector<unsigned char> bytes);
  // Frames per second of the file.
  int rate() const { return rate_; }
  // Length of the file in frames (an Ogg file whose length is unknown gives UINT32_MAX).
  uint32_t lengthFrames() const { return lengthFrames_; }
  // Frame at which the next chunk starts.
  uint32_t nextFrame() const { return nextFrame_; }
  // Moves the next chunk's start to frame (clamped to the length).
  void seek(uint32_t frame);
  // Replaces samples with the next chunk of mixer frames; returns its frame count, 0 at the end.
  int readChunk(std::vector<int16_t>& samples);

 private:
  enum class Kind { none, sampleFile, ogg };

  DecodeStatus openSampleFile();
  DecodeStatus openOgg();
  bool takeLayout(int channels, long rate);
  int readSampleFileFrames(int maxFrames);
  int readOggFrames(int maxFrames);
  int downMix(int frames, std::vector<int16_t>& samples) const;

  Kind kind_ = Kind::none;
  int rate_ = 0;
  int channels_ = 0;
  float leftGain_[kMostChannels] = {};  // each source channel's share of the left and right sides
  float rightGain_[kMostChannels] = {};
  uint32_t lengthFrames_ = 0;
  uint32_t nextFrame_ = 0;
  std::vector<float> scratch_;  // one chunk of interleaved source frames
  SampleFileSource sampleSource_;
  sf_private_tag* sampleFile_ = nullptr;  // open while kind_ is sampleFile
  OggMemory oggSource_;                   // an Ogg file's bytes, read as it plays
  OggVorbis_File* ogg_ = nullptr;         // open while kind_ is ogg
  bool oggEnded_ = false;
};
