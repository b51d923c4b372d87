// Checks the pages of an Ogg file before libogg and libvorbisfile see them.
//
// libogg takes as a page every run of bytes that starts with the capture pattern
// "OggS" and whose checksum holds, wherever it lies: reading from the start, after
// a seek, inside a damaged or another page's body. Debian 12's libogg corrupts its
// heap on some sequences of such pages (a page of a stream that does not belong to
// the link being read, among them), so the decoder never lets it see them: every
// page that fails a check loses its capture pattern, in the decoder's own copy of
// the file's bytes, and libogg skips it as it skips any damaged data.
//
// A page is kept when it is a whole page with a good checksum, of version 0, with
// its segment table and body inside the file, found where libogg reading from the
// start finds it, and belonging to the link being read: a link begins with the
// first pages of its streams (the run of first pages after any other page), and
// every later page of the link is one of those streams, up to that stream's last
// page. Every other place where libogg would find a page (inside a kept page's
// body as well) is masked; a kept page whose body that touches is dropped in turn,
// until only kept pages are left. A well-formed file, chained or with several
// streams, is left byte for byte as it is.
//
// Cost: one pass over the bytes per round, one round for a well-formed file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Masks every page of bytes that fails the checks above; returns the number of
// pages left, 0 when nothing of the file can be read.
size_t keepCheckedOggPages(std::vector<unsigned char>& bytes);

// Ogg's page checksum (CRC-32, polynomial 0x04C11DB7, no reflection, initial 0) of
// the bytes, as computed over a page whose checksum field holds zeros.
uint32_t oggChecksum(const unsigned char* bytes, size_t size);
