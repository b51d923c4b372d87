// BMP reader: Windows and OS/2 BMP files as the usual tools write them. Taken:
// information headers of 12, 40, 52, 56, 108 and 124 bytes; the pixel data where
// the file header's offset says; 1, 4 and 8 bits through the colour table (a
// table shorter than the depth allows included), uncompressed or RLE8 / RLE4;
// 16 bits (5-5-5 by default, or any bit fields such as 5-6-5) and 32 bits
// (blue, green, red bytes, or bit fields), alpha dropped; 24 bits; rows bottom-up
// or top-down (a negative height). Other compressions (JPEG or PNG inside), other
// depths, unusable bit fields, and a colour table or pixel data that cannot be
// where the headers say are refused.
//
// The result is a packed red-green-blue buffer, top row first, from malloc (the
// caller frees it). Pixels missing from a short file come out black, up to a cap
// (4 MiB of picture for files); a picture missing more than that is refused, so a
// small file never makes a large buffer (an RLE file, never one larger than its
// runs can paint plus the cap). Short headers, empty pictures and sizes that
// cannot make a texture are refused as well.
// Memory: the result buffer; reading a file, also one 64 KiB block of rows. The
// picture is read, converted and put top row first in one pass.
//
// Failures: decodeBmp returns a BmpStatus and decodeBmpSize cannot fail; neither
// ends the program. readBmp, readBmpSize and flipRows end it through fatalError.
// Depends on: util/fatal_error and util/file_tools; readBmp asks OpenGL (when a
// context is current) for the largest texture size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Why a picture was refused.
enum class BmpStatus {
  ok,
  shortHeader,             // the headers cut short (54 bytes, or 26 for a core header)
  emptyPicture,            // width or height 0
  negativeSize,            // a width below 0, or a height that has no magnitude
  tooLarge,                // a side beyond largestSide, or a buffer beyond size_t
  missingData,             // more of the picture missing than mostMissingBytes
  outOfMemory,             // the result buffer could not be allocated
  unknownHeader,           // an information header size other than the six taken
  unsupportedDepth,        // bits per pixel other than 1, 4, 8, 16, 24, 32 (core: 1, 4, 8, 24)
  unsupportedCompression,  // JPEG, PNG, unknown codes, or a code the depth cannot have
  badBitFields,            // masks that overlap, leave the depth or are not contiguous
  badColourTable,          // more colours than the depth allows, or not in the file
  badDataOffset,           // pixel data inside the headers or past the end of the file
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
// is allocated. width and height receive the header's size (as decodeBmpSize
// gives it) once the information header is whole, whatever the outcome.
BmpStatus decodeBmp(const unsigned char* bytes, size_t size, const BmpLimits& limits,
                    unsigned char*& pixels, int32_t& width, int32_t& height);

// The picture size the header of the file held in bytes gives: 16-bit sides at
// offsets 18 and 20 in a 12-byte core header, 32-bit ones at 18 and 22 otherwise,
// a negative (top-down) height as its magnitude; what a short header does not
// hold reads as zero bytes. No other checks.
void decodeBmpSize(const unsigned char* bytes, size_t size, int32_t& width, int32_t& height);

// Reads the picture at path into a new malloc'd RGB buffer, top row first;
// bytesPerPixel must be 3 (the size of the pixels produced). The limits are
// largestBmpSide() and kBmpMostMissingBytes; any failure ends the program.
void readBmp(const std::string& path, unsigned char*& pixels, int32_t& width, int32_t& height,
             int32_t bytesPerPixel);

// Reads only the picture size from the header, as decodeBmpSize does; no checks
// beyond the file's existence, and a header cut short reads as zero bytes.
void readBmpSize(const std::string& path, int32_t& width, int32_t& height);

// Turns height rows of width * bytesPerPixel bytes upside down, in place (one row
// of scratch); buffer keeps its address and is returned. A non-positive size
// leaves the buffer as it is.
unsigned char* flipRows(unsigned char*& buffer, int32_t width, int32_t height,
                        int32_t bytesPerPixel);

// Largest width or height the reader accepts: GL_MAX_TEXTURE_SIZE when a GL
// context is current, 16384 otherwise.
int32_t largestBmpSide();
