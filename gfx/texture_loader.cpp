// Texture loading: the BMP texture makers, the SDL_image path with its
// conversion to packed RGBA / RGB rows, and the pictures decoded ahead.
#include "gfx/texture_loader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>

#include "gfx/bmp_reader.h"
#include "gfx/window_first.h"
#include "platform/media_libraries_private.h"
#include "platform/native_path.h"
#include "platform/processor_count.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/path_tools.h"
#include "util/text_tools.h"

namespace {

// glGenTextures + bind on GL_TEXTURE_2D + nearest filters both ways.
GLuint newNearestTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  return name;
}

using AlphaRule = unsigned char (*)(unsigned char r, unsigned char g, unsigned char b);

unsigned char blackKeyAlpha(unsigned char r, unsigned char g, unsigned char b) {
  return (r == 0 && g == 0 && b == 0) ? 0 : 255;
}

unsigned char brightnessAlpha(unsigned char r, unsigned char g, unsigned char b) {
  unsigned char largest = r > g ? r : g;
  return largest > b ? largest : b;
}

// Widens a malloc'd RGB buffer into RGBA in the same block (grown with realloc):
// colours kept, alpha from the rule. Pixels are moved from the last one back, so
// each is read before its bytes are overwritten and the picture is never held
// twice. Returns the RGBA buffer, which replaces rgb (a block of one byte for no
// pixels: realloc to 0 bytes may free the block and give null).
unsigned char* widenToRgba(unsigned char* rgb, size_t pixelCount, AlphaRule alphaOf) {
  const size_t bytes = pixelCount == 0 ? 1 : pixelCount * 4;
  unsigned char* rgba = static_cast<unsigned char*>(std::realloc(rgb, bytes));
  if (rgba == nullptr) {
    std::free(rgb);
    fatalError("Out of memory");
  }
  for (size_t i = pixelCount; i-- > 0;) {
    const unsigned char r = rgba[3 * i], g = rgba[3 * i + 1], b = rgba[3 * i + 2];
    unsigned char* out = rgba + 4 * i;
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = alphaOf(r, g, b);
  }
  return rgba;
}

// Pixels of 3 or 4 bytes in red, green, blue (, alpha) memory order.
SDL_PixelFormat packedByteFormat(bool withAlpha) {
  SDL_PixelFormat format;
  std::memset(&format, 0, sizeof format);
  const int bytes = withAlpha ? 4 : 3;
  format.BitsPerPixel = static_cast<Uint8>(8 * bytes);
  format.BytesPerPixel = static_cast<Uint8>(bytes);
  // Shift of the byte stored at memory position i of a pixel.
  auto shiftOf = [bytes](int i) {
    return static_cast<Uint8>(SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (bytes - 1 - i));
  };
  format.Rshift = shiftOf(0);
  format.Gshift = shiftOf(1);
  format.Bshift = shiftOf(2);
  format.Rmask = 0xFFu << format.Rshift;
  format.Gmask = 0xFFu << format.Gshift;
  format.Bmask = 0xFFu << format.Bshift;
  if (withAlpha) {
    format.Ashift = shiftOf(3);
    format.Amask = 0xFFu << format.Ashift;
  } else {
    format.Aloss = 8;
  }
  format.alpha = SDL_ALPHA_OPAQUE;
  return format;
}

// True when pixels of format are already laid out as wanted (same size and
// byte positions; alpha only where wanted has it), so no conversion is needed.
bool hasLayout(const SDL_PixelFormat& format, const SDL_PixelFormat& wanted) {
  return format.palette == nullptr && format.BytesPerPixel == wanted.BytesPerPixel &&
         format.Rmask == wanted.Rmask && format.Gmask == wanted.Gmask &&
         format.Bmask == wanted.Bmask && format.Amask == wanted.Amask;
}

// The rows of a surface of packed-byte pixels without any padding at their ends:
// the surface's own pixels, or a copy in packed.
const unsigned char* packedRows(SDL_Surface* surface, std::vector<unsigned char>& packed) {
  const size_t rowBytes = static_cast<size_t>(surface->w) * surface->format->BytesPerPixel;
  const size_t rows = static_cast<size_t>(surface->h);
  const unsigned char* pixels = static_cast<const unsigned char*>(surface->pixels);
  if (surface->pitch == rowBytes) return pixels;
  packed.resize(rowBytes * rows);
  for (size_t row = 0; row < rows; ++row) {
    std::memcpy(&packed[row * rowBytes], pixels + row * surface->pitch, rowBytes);
  }
  return packed.data();
}

// Uploads a surface of packed-byte pixels, dropping any padding at row ends.
void uploadSurface(SDL_Surface* surface, GLint internalFormat, GLenum format) {
  std::vector<unsigned char> packed;
  uploadPackedRows(internalFormat, format, surface->w, surface->h, packedRows(surface, packed));
}

// True when every chunk of the PNG in source, from the signature to IEND, lies
// inside it. SDL_image's PNG reader does not see a read cut short by the end of
// the data: a chunk claiming more bytes than are left has libpng read (and check
// the checksum of) what is not there, for minutes.
bool pngChunksFit(SDL_RWops* source) {
  const int size = SDL_RWseek(source, 0, RW_SEEK_END);
  const uint32_t mostChunkBytes = 0x7FFFFFFF;
  for (int at = 8; at >= 0 && size - at >= 12;) {
    unsigned char header[8];
    if (SDL_RWseek(source, at, RW_SEEK_SET) != at || SDL_RWread(source, header, 8, 1) != 1) break;
    const uint32_t length =
        static_cast<uint32_t>(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
    if (length > mostChunkBytes || length > static_cast<uint32_t>(size - at - 12)) break;
    if (std::memcmp(header + 4, "IEND", 4) == 0) return true;
    at += 12 + static_cast<int>(length);
  }
  return false;
}

// True when each plane's line of the PCX in source holds the picture's width of
// pixels. SDL_image's PCX reader copies a width of bytes from every plane's line,
// reading past its line buffer when the header's bytes per line are fewer.
bool pcxLinesFit(SDL_RWops* source) {
  unsigned char header[68];
  if (SDL_RWseek(source, 0, RW_SEEK_SET) != 0 || SDL_RWread(source, header, 68, 1) != 1) {
    return false;
  }
  const auto little16 = [&](int at) { return header[at] | header[at + 1] << 8; };
  const int width = little16(8) - little16(4) + 1;
  const int height = little16(10) - little16(6) + 1;
  return width > 0 && height > 0 && little16(66) * 8 >= width * header[3];
}

// The picture SDL_image decodes from source (closed here; type: the extension, for
// the formats it cannot tell by their first bytes), or null. A BMP is never
// handed to it: the toolkit reads BMP itself, and SDL_image's own BMP loader
// writes outside its picture on some damaged headers. A PNG is handed to it only
// whole (pngChunksFit), a PCX only with lines as wide as its picture (pcxLinesFit).
SDL_Surface* decodeWithSdlImage(SDL_RWops* source, const char* type) {
  if (source == nullptr) return nullptr;
  unsigned char magic[8] = {};
  const bool read = SDL_RWread(source, magic, 1, 8) >= 2;
  const bool bmp = read && magic[0] == 'B' && magic[1] == 'M';
  const bool png = read && std::memcmp(magic, "\x89PNG\r\n\x1A\n", 8) == 0;
  const bool pcx =
      read && magic[0] == 10 && magic[1] == 5 && magic[2] <= 1;  // as SDL_image tells it
  const char* refusal = bmp                            ? "BMP data is read only from a .bmp file"
                        : png && !pngChunksFit(source) ? "a PNG chunk runs past the end of the file"
                        : pcx && !pcxLinesFit(source)  ? "PCX lines narrower than the picture"
                        : SDL_RWseek(source, 0, RW_SEEK_SET) != 0 ? "the file cannot be read again"
                                                                  : nullptr;
  if (refusal != nullptr) {
    SDL_RWclose(source);
    sdlLibrary().SDL_SetError("%s", refusal);
    return nullptr;
  }
  return sdlImageLibrary().IMG_LoadTyped_RW(source, 1, const_cast<char*>(type));
}

// The surface SDL_image decoded, converted to the packed layout (RGBA for PNG, RGB
// otherwise) unless the decoder made it already; null when either fails. A damaged
// file can decode to one-byte pixels without a palette (a BMP claiming 7 bits per
// pixel), which SDL's converter reads through a null palette, or to an empty
// picture (a TGA of width 0): both refused, as the BMP reader refuses an empty one.
SDL_Surface* inPackedLayout(SDL_Surface* decoded, bool isPng) {
  if (decoded == nullptr) return nullptr;
  if ((decoded->format->BytesPerPixel == 1 && decoded->format->palette == nullptr) ||
      decoded->w <= 0 || decoded->h <= 0) {
    const bool empty = decoded->w <= 0 || decoded->h <= 0;
    sdlLibrary().SDL_FreeSurface(decoded);
    sdlLibrary().SDL_SetError("%s", empty ? "a picture of no pixels" : "one-byte pixels without a palette");
    return nullptr;
  }
  SDL_PixelFormat format = packedByteFormat(isPng);
  if (hasLayout(*decoded->format, format)) return decoded;
  SDL_Surface* converted = sdlLibrary().SDL_ConvertSurface(decoded, &format, SDL_SWSURFACE);
  sdlLibrary().SDL_FreeSurface(decoded);
  return converted;
}

// The picture at the path decoded and converted as above. Touches no GL and no
// shared state, so it also runs on the preloaders' threads.
SDL_Surface* decodeInPackedLayout(const std::string& nativeFile, bool isPng) {
  const size_t dot = nativeFile.rfind('.');
  const std::string type = dot == std::string::npos ? "" : nativeFile.substr(dot + 1);
  return inPackedLayout(decodeWithSdlImage(sdlLibrary().SDL_RWFromFile(nativeFile.c_str(), "rb"), type.c_str()),
                        isPng);
}

// The latest preloader alive, the one consulted first; the others follow
// through their outer_ links.
PicturePreloader* latestPreloader = nullptr;

// The extension of path in lower case, which picks the road a picture takes.
std::string lowerCaseExtension(const std::string& path) {
  std::string extension = pathTools.extensionOf(path);
  makeLowerCase(extension);
  return extension;
}

// The SDL_image road: the picture decoded ahead or decoded now, its size into the
// record, uploaded. Returns the blend flag.
bool decodedPictureTexture(Sprite& slot, const std::string& path, bool isPng, GLuint& texture) {
  SDL_Surface* converted = PicturePreloader::takeDecoded(path);
  if (converted == nullptr) converted = decodeInPackedLayout(nativePath(path), isPng);
  if (converted == nullptr) fatalError(undecodablePictureMessage(path, sdlLibrary().SDL_GetError()));
  requireWindowFor(path);
  slot.width = converted->w;
  slot.height = converted->h;
  texture = newNearestTexture();
  sdlLibrary().SDL_LockSurface(converted);
  if (isPng) {
    uploadSurface(converted, GL_RGBA8, GL_RGBA);
  } else {
    uploadSurface(converted, GL_RGB8, GL_RGB);
  }
  sdlLibrary().SDL_UnlockSurface(converted);
  sdlLibrary().SDL_FreeSurface(converted);
  return isPng;
}

}  // namespace

std::string undecodablePictureMessage(const std::string& path, const std::string& reason) {
  std::string message = "Cannot decode the picture " + path;
  if (!reason.empty()) message += ": " + reason;
  return message;
}

void loadTexture(Sprite& slot, const std::string& path, bool blackIsTransparent) {
  if (!fileTools.fileExists(path)) fatalError(path);
  const std::string extension = lowerCaseExtension(path);
  GLuint texture = 0;
  bool blend = false;
  if (extension == "bmp") {
    int32_t width = 0;
    int32_t height = 0;
    texture =
        bmpTexture(path, blackIsTransparent ? BmpAlpha::blackKey : BmpAlpha::none, width, height);
    slot.width = width;
    slot.height = height;
    blend = blackIsTransparent;
  } else {
    blend = decodedPictureTexture(slot, path, extension == "png", texture);
  }
  slot.blend = blend;
  slot.texture = static_cast<int32_t>(texture);
}

struct PicturePreloader::Picture {
  std::string path;
  std::future<SDL_Surface*> surface;
};

PicturePreloader::PicturePreloader(const std::vector<std::string>& paths)
    : outer_(latestPreloader) {
  latestPreloader = this;
  // An exit while preloaders live (fatalError) would leave their threads decoding
  // while the process ends: the exit waits for them first.
  static const bool finishedAtExit = std::atexit(finishLiveOnes) == 0;
  static_cast<void>(finishedAtExit);
  // The decoders are set up here, once, so the threads only read SDL_image's state.
  sdlImageLibrary().IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  // On a single processor a decoding thread only takes turns with the uploads:
  // the same work plus the threads' own cost, so loadTexture decodes each picture
  // itself instead.
  if (usableProcessorCount() < 2) return;
  for (const std::string& path : paths) {
    const std::string extension = lowerCaseExtension(path);
    // Only regular files are read ahead (never a pipe that would hold a thread);
    // BMP files are small and read by loadTexture itself.
    if (extension == "bmp" || !fileTools.fileExists(path)) continue;
    pictures_.push_back(Picture{path, std::async(std::launch::async, decodeInPackedLayout,
                                                 nativePath(path), extension == "png")});
  }
}

PicturePreloader::~PicturePreloader() {
  finish();
  // Scoped preloaders end latest first; one ending out of that order is unlinked
  // wherever it sits.
  for (PicturePreloader** link = &latestPreloader; *link != nullptr; link = &(*link)->outer_) {
    if (*link == this) {
      *link = outer_;
      break;
    }
  }
}

SDL_Surface* PicturePreloader::take(const std::string& path) {
  for (auto picture = pictures_.begin(); picture != pictures_.end(); ++picture) {
    if (picture->path != path) continue;
    SDL_Surface* surface = picture->surface.get();
    pictures_.erase(picture);
    return surface;
  }
  return nullptr;
}

SDL_Surface* PicturePreloader::takeDecoded(const std::string& path) {
  for (PicturePreloader* preloader = latestPreloader; preloader != nullptr;
       preloader = preloader->outer_) {
    if (SDL_Surface* surface = preloader->take(path)) return surface;
  }
  return nullptr;
}

void PicturePreloader::finish() {
  for (Picture& picture : pictures_) {
    if (SDL_Surface* surface = picture.surface.get()) sdlLibrary().SDL_FreeSurface(surface);
  }
  pictures_.clear();
}

void PicturePreloader::finishLiveOnes() {
  for (PicturePreloader* preloader = latestPreloader; preloader != nullptr;
       preloader = preloader->outer_) {
    preloader->finish();
  }
}

GLuint bmpTexture(const std::string& path, BmpAlpha alpha, int32_t& width, int32_t& height) {
  unsigned char* pixels = nullptr;
  readBmp(path, pixels, width, height, 3);  // a missing file ends with its path
  requireWindowFor(path);
  return packedRgbTexture(pixels, width, height, alpha);
}

GLuint packedRgbTexture(unsigned char* rgb, int32_t width, int32_t height, BmpAlpha alpha) {
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (alpha != BmpAlpha::none) {
    rgb = widenToRgba(rgb, pixelCount, alpha == BmpAlpha::blackKey ? blackKeyAlpha : brightnessAlpha);
  }
  GLuint name = newNearestTexture();
  if (alpha != BmpAlpha::none) {
    uploadPackedRows(GL_RGBA8, GL_RGBA, width, height, rgb);
  } else {
    uploadPackedRows(GL_RGB8, GL_RGB, width, height, rgb);
  }
  std::free(rgb);
  return name;
}

namespace {
// A new BMP texture whose size the caller does not need.
GLuint bmpTextureName(const std::string& path, BmpAlpha alpha) {
  int32_t width = 0;
  int32_t height = 0;
  return bmpTexture(path, alpha, width, height);
}
}  // namespace

void bmpTextureRgb(const std::string& path, GLuint& texture) {
  texture = bmpTextureName(path, BmpAlpha::none);
}

void bmpTextureBlackKey(const std::string& path, GLuint& texture) {
  texture = bmpTextureName(path, BmpAlpha::blackKey);
}

void bmpTextureBrightnessAlpha(const std::string& path, GLuint& texture) {
  texture = bmpTextureName(path, BmpAlpha::brightness);
}

void uploadPackedRows(GLint internalFormat, GLenum format, int32_t width, int32_t height,
                      const void* pixels) {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
               pixels);
  glPopClientAttrib();
}

bool decodePictureRows(const unsigned char* bytes, size_t size, const char* type, bool withAlpha,
                       PictureRows& rows) {
  rows = PictureRows{};
  if (size > static_cast<size_t>(INT32_MAX)) return false;
  SDL_Surface* converted = inPackedLayout(
      decodeWithSdlImage(sdlLibrary().SDL_RWFromConstMem(bytes, static_cast<int>(size)), type), withAlpha);
  if (converted == nullptr) return false;
  sdlLibrary().SDL_LockSurface(converted);
  std::vector<unsigned char> packed;
  const unsigned char* pixels = packedRows(converted, packed);
  rows.width = converted->w;
  rows.height = converted->h;
  rows.pixels.assign(pixels, pixels + static_cast<size_t>(converted->w) *
                                          converted->format->BytesPerPixel * converted->h);
  sdlLibrary().SDL_UnlockSurface(converted);
  sdlLibrary().SDL_FreeSurface(converted);
  return true;
}
