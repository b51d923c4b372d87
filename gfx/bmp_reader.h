// BMP reader: 24-bit uncompressed Windows BMP files whose pixel data follows the
// 54-byte header, bottom row first, rows padded to a multiple of 4 bytes.
//
// The result is a packed red-green-blue buffer, top row first, from malloc (the
// caller frees it). Other layouts (bit depths, compression, palettes, another
// data offset) are not detected and read as 24-bit data from offset 54. Rows
// missing from a short file come out black, up to 4 MiB of them; a file holding
// less of its picture than that ends the program through fatalError (the message
// names the file), so a small file never makes a large buffer. Missing files,
// short headers and sizes that cannot make a texture end it the same way.
// Memory: the result buffer and one 64 KiB block of rows; the picture is read,
// swapped and put top row first in one pass.
// Depends on util/fatal_error and util/file_tools; asks OpenGL (when a context
// is current) for the largest texture size.
#pragma once

#include <cstdint>
#include <string>

// Reads the picture at path into a new malloc'd RGB buffer, top row first;
// bytesPerPixel must be 3 (the size of the pixels produced).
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
