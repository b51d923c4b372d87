// Sound file decoding for the sound library layer.
//
// Turns a WAV file (read with SDL's WAV loader) or an Ogg Vorbis file (read with
// libvorbisfile) into mixer frames: interleaved left/right signed 16-bit samples
// in native byte order, at the file's own sample rate. The sample format and the
// channel layout are converted with SDL's audio conversion; the rate is left
// alone, the mixer resamples.
//
// A decoder hands out the file in chunks (streams decode as they play); a whole
// file is just every chunk in turn, so both give the same frames.
// Failures: open and openBytes return a DecodeStatus; nothing here ends the program.
// The decoding works on the file's bytes in memory (openBytes); open reads the
// file whole and hands it over. A WAV file whose chunks claim more bytes than it
// holds, or that has no data chunk, is refused before SDL's loader reads it.
// Limits: 1, 2, 4 or 6 source channels (the layouts SDL's converter brings down
// to stereo), rates from 1000 to 384000 Hz, files up to 2 GiB - 1 bytes. A
// chained Ogg file plays up to the first link whose rate or channel count differs
// from the first one.
// Dependencies: SDL 1.2 (SDL_LoadWAV_RW, SDL_BuildAudioCVT, SDL_ConvertAudio), libvorbisfile.
#pragma once

#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct OggVorbis_File;

enum class DecodeStatus { ok, fileMissing, badFormat };

// Where libvorbisfile reads an Ogg file from: the decoder's copy of its bytes.
struct OggMemory {
  std::vector<unsigned char> bytes;
  size_t at = 0;  // the next byte read
};

class SoundDecoder {
 public:
  SoundDecoder() = default;
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;
  ~SoundDecoder();

  // Reads the file whole and opens it with openBytes; fileMissing where it is not a
  // readable regular file, badFormat where it is larger than 2 GiB - 1 bytes.
  DecodeStatus open(const char* path);
  // Opens a WAV or Ogg Vorbis file held in bytes, chosen by its first bytes; ok or
  // badFormat. The first chunk starts at frame 0. A WAV file is decoded whole here;
  // an Ogg file keeps its bytes in the decoder and is decoded chunk by chunk.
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
  enum class Kind { none, wav, ogg };

  DecodeStatus openWav(const std::vector<unsigned char>& bytes);
  DecodeStatus openOgg();
  bool prepareConversion(Uint16 format, int channels, int rate);
  int readWavBytes(int maxBytes);
  int readOggBytes(int maxBytes);
  int convertScratch(int bytes, std::vector<int16_t>& samples);

  Kind kind_ = Kind::none;
  int rate_ = 0;
  int sourceFrameBytes_ = 0;
  uint32_t lengthFrames_ = 0;
  uint32_t nextFrame_ = 0;
  SDL_AudioCVT conversion_{};
  std::vector<Uint8> scratch_;  // one chunk of source bytes, room for the conversion
  Uint8* wavData_ = nullptr;    // from SDL_LoadWAV, released with SDL_FreeWAV
  Uint32 wavBytes_ = 0;
  OggMemory oggSource_;            // an Ogg file's bytes, read as it plays
  OggVorbis_File* ogg_ = nullptr;  // open while kind_ is ogg
  bool oggEnded_ = false;
};
