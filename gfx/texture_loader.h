// Texture loading by file type: BMP through the toolkit's own reader, every
// other extension through SDL_image (a BMP file under another extension is refused
// there, as a picture that cannot be decoded: SDL_image's BMP loader is not safe
// on damaged files). Fills a Sprite with the texture name, the picture's size and
// its blend flag.
//
// Textures are level 0 only, at the picture's own size, with nearest filtering;
// rows are uploaded packed (no row padding). Decoded pictures in any layout are
// converted first: to RGBA bytes for PNG, to RGB bytes for everything else.
// Also here: the pictures decoded ahead (PicturePreloader) and the three BMP
// texture makers.
//
// Failures: end the program through fatalError.
// Depends on: gfx/bmp_reader, SDL 1.2 + SDL_image 1.2, util/ probes and fatalError.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/sprite.h"

// Loads the picture at path into slot. For BMP files blackIsTransparent picks the
// black-key RGBA texture (blended) or the plain RGB one (opaque); PNG is always
// RGBA and blended, any other extension RGB and opaque. A missing file ends the
// program with its path; one that cannot be decoded with undecodablePictureMessage;
// a picture loaded before any window exists with windowFirstMessage (gfx/window_first.h).
void loadTexture(Sprite& slot, const std::string& path, bool blackIsTransparent);

// The message of a picture that exists but cannot be decoded: its path and the
// decoder's reason (SDL_image's error text), e.g. "Cannot decode the picture
// Images/V.png: Unsupported image format".
std::string undecodablePictureMessage(const std::string& path, const std::string& reason);

// Pictures decoded ahead, on threads of their own, while the pictures before
// them upload: the owner (the game's start-up) makes one for the paths it is
// about to load and keeps it while it calls loadTexture. Only the pictures that
// loadTexture reads through SDL_image are decoded ahead (every extension but BMP;
// regular files only). While a preloader lives, loadTexture takes from it the
// picture decoded ahead for its path, once, and only uploads it; one that could
// not be decoded ahead is read there as usual, with the usual failure. A process
// that may run on one processor only decodes nothing ahead (loadTexture decodes
// each picture itself, the same pixels). Needs no GL context.
//
// Preloaders alive at once are consulted from the latest one out; they end in the
// reverse order of their making, as scoped objects do. The destructor waits for
// the threads still decoding and frees the pictures never taken; an exit while a
// preloader lives (fatalError) waits for its threads first as well.
struct SDL_Surface;
class PicturePreloader {
 public:
  explicit PicturePreloader(const std::vector<std::string>& paths);
  ~PicturePreloader();
  PicturePreloader(const PicturePreloader&) = delete;
  PicturePreloader& operator=(const PicturePreloader&) = delete;

  // The picture a live preloader decoded ahead for path (waiting for its thread),
  // handed over once: the caller frees it with SDL_FreeSurface. Null when no live
  // preloader has one for path or it could not be decoded. loadTexture calls it.
  static SDL_Surface* takeDecoded(const std::string& path);

 private:
  struct Picture;  // a path and its decoding thread's result
  // This preloader's picture for path, as takeDecoded hands it over.
  SDL_Surface* take(const std::string& path);
  // Waits for every picture not taken and frees them.
  void finish();
  // finish for every preloader alive; run at exit.
  static void finishLiveOnes();

  std::vector<Picture> pictures_;
  PicturePreloader* outer_;  // the live one made before this one (consulted after it), if any
};

// Alpha of a BMP texture: none (opaque GL_RGB8), 0 for pure black and 255 otherwise,
// or the largest of red, green and blue (both GL_RGBA8).
enum class BmpAlpha { none, blackKey, brightness };
// BMP at path as a new texture with that alpha; returns its name and puts the
// picture's size into width and height.
GLuint bmpTexture(const std::string& path, BmpAlpha alpha, int32_t& width, int32_t& height);

// width * height packed RGB pixels, top row first, in a malloc'd block taken over
// (and freed) here, as a new texture with nearest filters left bound to
// GL_TEXTURE_2D: opaque GL_RGB8 for BmpAlpha::none, otherwise GL_RGBA8 with that
// alpha (the block widened in place). The BMP makers' texture; needs a current
// context (callers run requireWindowFor first); ends with "Out of memory" when
// the block cannot be widened.
GLuint packedRgbTexture(unsigned char* rgb, int32_t width, int32_t height, BmpAlpha alpha);

// BMP at path as an opaque GL_RGB8 texture; its new name goes into texture.
void bmpTextureRgb(const std::string& path, GLuint& texture);
// BMP at path as GL_RGBA8 with alpha 0 for pure black (0, 0, 0), 255 otherwise.
void bmpTextureBlackKey(const std::string& path, GLuint& texture);
// BMP at path as GL_RGBA8 with alpha the largest of red, green and blue.
void bmpTextureBrightnessAlpha(const std::string& path, GLuint& texture);

// Level 0 of the texture bound to GL_TEXTURE_2D from rows that follow each other
// without padding; the caller's unpack state is kept.
void uploadPackedRows(GLint internalFormat, GLenum format, int32_t width, int32_t height,
                      const void* pixels);

// A picture as loadTexture hands it to OpenGL: packed rows, top row first.
struct PictureRows {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<unsigned char> pixels;  // width * height pixels of 4 (RGBA) or 3 (RGB) bytes
};
// The picture held in bytes decoded by SDL_image (type: the file extension it
// would have, for the formats SDL_image cannot tell by their first bytes) and
// converted as loadTexture converts it, RGBA when withAlpha, RGB otherwise; false,
// rows empty, when it cannot be decoded or converted (a BMP among them, as in
// loadTexture). Needs no GL context.
bool decodePictureRows(const unsigned char* bytes, size_t size, const char* type, bool withAlpha,
                       PictureRows& rows);
