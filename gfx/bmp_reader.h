// BMP reader: 24-bit uncompressed Windows BMP files whose pixel data follows the
// 54-byte header, bottom row first, rows padded to a multiple of 4 bytes.
//
// The result is a packed red-green-blue buffer, top row first, from malloc (the
// caller frees it). Other layouts (bit depths, compression, palettes, another
// data offset) are not detected and read as 24-bit data from offset 54. Rows
// missing from a short file come out black, up to a cap (4 MiB for files); a
// picture missing more than that is refused, so a small file never makes a large
// buffer. Short headers, empty pictures and sizes that cannot make a texture are
// refused as well.
//
// Failures: decodeBmp returns a BmpStatus and decodeBmpSize cannot fail; neither
// ends the program. readBmp, readBmpSize and flipRows end it through fatalError.
// Memory: the result buffer; reading a file, also one 64 KiB block of rows. The
// picture is read, swapped and put top row first in one pass.
// Depends on util/fatal_error and util/file_tools; readBmp asks OpenGL (when a
// context is current) for the largest texture size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Why a picture was refused.
enum class BmpStatus {
  ok,
  shortHeader,   // fewer than 54 bytes
  emptyPicture,  // width or height 0
  negativeSize,  // width or height below 0
  tooLarge,      // a side beyond largestSide, or a buffer beyond size_t
  missingData,   // more of the picture missing than mostMissingBytes
  outOfMemory,   // the result buffer could not be allocated
};

// The sizes the reader accepts; every cap of the reader is here.
struct BmpLimits {
  int32_t largestSide;      // widest and tallest picture
  size_t mostMissingBytes;  // picture bytes a short file may leave black
};

// Black bytes a short file may leave in the picture, for files.
constexpr size_t kBmpMostMissingBytes = size_t{4} << 20;

// Decodes the BMP file held in bytes (size bytes). On ok, pixels receives a new
// malloc'd RGB buffer, top row first; otherwise pixels is left alone and nothing
// is allocated. width and height receive the header's size once the header is
// whole, whatever the outcome.
BmpStatus decodeBmp(const unsigned char* bytes, size_t size, const BmpLimits& limits,
                    unsigned char*& pixels, int32_t& width, int32_t& height);

// The header's width and height (offsets 18 and 22) of the file held in bytes;
// what a short header does not hold reads as zero bytes. No checks.
void decodeBmpSize(const unsigned char* bytes, size_t size, int32_t& width, int32_t& height);

// Reads the picture at path into a new malloc'd RGB buffer, top row first;
// bytesPerPixel must be 3 (the size of the pixels produced). The limits are
// largestBmpSide() and kBmpMostMissingBytes; any failure ends the program.
void readBmp(const std::string& path, unsigned char*& pixels, int32_t& width, int32_t& height,
             int32_t bytesPerPixel);

// Reads only the header's width and height (offsets 18 and 22); no checks beyond
// the file's existence, and a header cut short reads as zero bytes.
void readBmpSize(const std::string& path, int32_t& width, int32_t& height);

// Turns height rows of width * bytesPerPixel bytes upside down, in place (one row
// of scratch); buffer keeps its address and is returned. A non-positive size
// leaves the buffer as it is.
unsigned char* flipRows(unsigned char*& buffer, int32_t width, int32_t height,
                        int32_t bytesPerPixel);

// Largest width or height the reader accepts: GL_MAX_TEXTURE_SIZE when a GL
// context is current, 16384 otherwise.
int32_t largestBmpSide();
