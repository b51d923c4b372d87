#include "platform/ogg_page_check.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const size_t kHeaderBytes = 27;  // up to and with the segment count
const size_t kChecksumAt = 22;
const unsigned char kCapture[4] = {'O', 'g', 'g', 'S'};
const unsigned char kFirstPageFlag = 0x02;
const unsigned char kLastPageFlag = 0x04;

// A run of bytes libogg takes as a page.
struct Page {
  size_t start;
  size_t end;  // one past the body
  unsigned char version;
  unsigned char flags;
  uint32_t serial;
  int64_t granule;  // -1 where no packet ends on the page
  bool first() const { return (flags & kFirstPageFlag) != 0; }
  bool last() const { return (flags & kLastPageFlag) != 0; }
};

uint32_t little32(const unsigned char* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

const std::array<uint32_t, 256>& checksumTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
      uint32_t remainder = byte << 24;
      for (int bit = 0; bit < 8; ++bit) {
        remainder = (remainder & 0x80000000u) ? (remainder << 1) ^ 0x04C11DB7u : remainder << 1;
      }
      entries[byte] = remainder;
    }
    return entries;
  }();
  return table;
}

uint32_t addToChecksum(uint32_t checksum, const unsigned char* bytes, size_t size) {
  const std::array<uint32_t, 256>& table = checksumTable();
  for (size_t i = 0; i < size; ++i) checksum = (checksum << 8) ^ table[(checksum >> 24) ^ bytes[i]];
  return checksum;
}

// The page libogg finds at start (capture pattern, segment table and body inside
// the bytes, checksum good); false where it finds none.
bool pageAt(const std::vector<unsigned char>& bytes, size_t start, Page& page) {
  const size_t size = bytes.size();
  if (size - start < kHeaderBytes || std::memcmp(&bytes[start], kCapture, 4) != 0) return false;
  const unsigned char* header = &bytes[start];
  const size_t segments = header[26];
  if (size - start - kHeaderBytes < segments) return false;
  size_t bodyBytes = 0;
  for (size_t i = 0; i < segments; ++i) bodyBytes += header[kHeaderBytes + i];
  const size_t headerBytes = kHeaderBytes + segments;
  if (size - start - headerBytes < bodyBytes) return false;
  const unsigned char zeros[4] = {0, 0, 0, 0};
  uint32_t checksum = addToChecksum(0, header, kChecksumAt);
  checksum = addToChecksum(checksum, zeros, 4);
  checksum =
      addToChecksum(checksum, header + kChecksumAt + 4, headerBytes + bodyBytes - kChecksumAt - 4);
  if (checksum != little32(header + kChecksumAt)) return false;
  const uint64_t granule = little32(header + 6) | uint64_t{little32(header + 10)} << 32;
  page = {start,     start + headerBytes + bodyBytes, header[4],
          header[5], little32(header + 14),           static_cast<int64_t>(granule)};
  return true;
}

// Every page libogg could find, from any position, in file order.
std::vector<Page> everyPage(const std::vector<unsigned char>& bytes) {
  std::vector<Page> pages;
  const unsigned char* data = bytes.data();
  const size_t size = bytes.size();
  for (size_t at = 0; at + 4 <= size; ++at) {
    const void* found = memmem(data + at, size - at, kCapture, 4);
    if (found == nullptr) break;
    at = static_cast<size_t>(static_cast<const unsigned char*>(found) - data);
    Page page;
    if (pageAt(bytes, at, page)) pages.push_back(page);
  }
  return pages;
}

// The streams of the link being read, as the pages from the start show them.
struct LinkState {
  std::vector<uint32_t> streams;      // serial numbers of the link's first pages
  std::vector<uint32_t> ended;        // those whose last page has been read
  bool afterFirstPage = false;        // the page before was a first page
  size_t links = 0;                   // links begun so far
  std::vector<size_t> lastLinkPages;  // indexes of the kept pages of the current link
  bool lastLinkHasSound = false;      // one of them ends a packet past the headers
  bool inLink() const { return links > 0; }
};

bool holds(const std::vector<uint32_t>& serials, uint32_t serial) {
  return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

// Whether the page, read next from the start, is one libogg may see; updates the link.
bool belongsToLink(const Page& page, LinkState& link) {
  if (page.version != 0) return false;
  if (page.first()) {
    if (!link.inLink() || !link.afterFirstPage) {
      if (link.inLink() && link.ended.size() < link.streams.size()) return false;
      link.streams.clear();
      link.ended.clear();
      link.lastLinkPages.clear();
      link.lastLinkHasSound = false;
      ++link.links;
    } else if (holds(link.streams, page.serial)) {
      return false;
    }
    link.streams.push_back(page.serial);
    link.afterFirstPage = true;
    return true;
  }
  if (!link.inLink() || !holds(link.streams, page.serial) || holds(link.ended, page.serial)) {
    return false;
  }
  if (page.last()) link.ended.push_back(page.serial);
  link.afterFirstPage = false;
  return true;
}

// One round: the pages read from the start that pass, the others masked. True when
// nothing had to be masked.
bool checkRound(std::vector<unsigned char>& bytes, size_t& kept) {
  const std::vector<Page> pages = everyPage(bytes);
  std::vector<bool> keep(pages.size(), false);
  LinkState link;
  size_t readTo = 0;  // reading from the start: the next page starts here or later
  kept = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].start < readTo) continue;  // inside a page read before
    readTo = pages[i].end;
    keep[i] = belongsToLink(pages[i], link);
    if (!keep[i]) continue;
    ++kept;
    link.lastLinkPages.push_back(i);
    if (pages[i].granule > 0) link.lastLinkHasSound = true;
  }
  // A later link cut short before any of its sound fails libvorbisfile's open,
  // which then loses what it set up for the links before: it is left out.
  if (link.links > 1 && link.ended.size() < link.streams.size() && !link.lastLinkHasSound) {
    for (size_t i : link.lastLinkPages) keep[i] = false;
    kept -= link.lastLinkPages.size();
  }
  bool clean = true;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (keep[i]) continue;
    bytes[pages[i].start] = 0;  // no capture pattern: libogg passes over it
    clean = false;
  }
  return clean;
}

}  // namespace

uint32_t oggChecksum(const unsigned char* bytes, size_t size) {
  return addToChecksum(0, bytes, size);
}

size_t keepCheckedOggPages(std::vector<unsigned char>& bytes) {
  // Masking a page can uncover one inside its body, or break a kept page's
  // checksum: each round masks at least one page, so the rounds end.
  size_t kept = 0;
  while (!checkRound(bytes, kept)) {
  }
  return kept;
}
