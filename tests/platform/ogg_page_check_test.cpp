// The Ogg page check: files from the encoder pass byte for byte, chained too;
// pages that do not belong to the link being read (another stream's page, a link
// begun before the last one ended, a page hidden in another's body, another
// version) lose their capture pattern and the rest decodes as before; and the
// kept inputs that once broke libogg go through every call sequence of the
// decoder in a child that ends normally.
#include "platform/ogg_page_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound_decoder.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::TempDir;
using Bytes = std::vector<unsigned char>;

Bytes bytesOfFile(const std::string& path) {
  const std::string text = testsupport::readFile(path);
  return Bytes(text.begin(), text.end());
}

// A mono tone of ms milliseconds encoded by sox and oggenc; empty when they are missing.
Bytes encodedTone(TempDir& folder, const std::string& name, int ms, int hz) {
  const std::string wav = folder.file(name + ".wav");
  const std::string ogg = folder.file(name + ".ogg");
  const std::string command = "sox -n -r 22050 -c 1 -b 16 -e signed-integer '" + wav + "' synth " +
                              std::to_string(ms / 1000.0) + " sine " + std::to_string(hz) +
                              " 2>/dev/null && oggenc -Q -o '" + ogg + "' '" + wav +
                              "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return bytesOfFile(ogg);
}

struct PageSpan {
  size_t start;
  size_t end;
};

// The pages of a well-formed file, one after the other.
std::vector<PageSpan> pagesOf(const Bytes& file) {
  std::vector<PageSpan> pages;
  for (size_t at = 0; at + 27 <= file.size();) {
    size_t end = at + 27 + file[at + 26];
    for (size_t i = 0; i < file[at + 26]; ++i) end += file[at + 27 + i];
    pages.push_back({at, end});
    at = end;
  }
  return pages;
}

Bytes slice(const Bytes& file, size_t start, size_t end) {
  return Bytes(file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(end));
}

// A page of one segment holding body, with its checksum.
Bytes makePage(uint32_t serial, unsigned char flags, uint32_t sequence, const Bytes& body,
               unsigned char version = 0) {
  Bytes page = {'O', 'g', 'g', 'S', version, flags, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t value : {serial, sequence, 0u}) {
    for (int i = 0; i < 4; ++i) page.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  page.push_back(1);
  page.push_back(static_cast<unsigned char>(body.size()));
  page.insert(page.end(), body.begin(), body.end());
  const uint32_t checksum = oggChecksum(page.data(), page.size());
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(checksum >> (8 * i));
  return page;
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Every frame of the file, read whole, as the sound system reads it.
std::vector<int16_t> framesOf(const Bytes& file) {
  SoundDecoder decoder;
  std::vector<int16_t> all, chunk;
  if (decoder.openBytes(file) != DecodeStatus::ok) return all;
  while (decoder.readChunk(chunk) > 0) all.insert(all.end(), chunk.begin(), chunk.end());
  return all;
}

TEST(OggPageCheck, LeavesEncodedFilesAsTheyAre) {
  TempDir folder;
  const Bytes first = encodedTone(folder, "first", 6000, 440);
  const Bytes second = encodedTone(folder, "second", 700, 660);
  if (first.empty() || second.empty()) GTEST_SKIP() << "sox and oggenc are needed";
  Bytes chained = first;
  append(chained, second);
  for (const Bytes& file : {first, chained}) {
    Bytes checked = file;
    EXPECT_EQ(keepCheckedOggPages(checked), pagesOf(file).size());
    EXPECT_TRUE(checked == file);
  }
  EXPECT_EQ(framesOf(chained).size(), framesOf(first).size() + framesOf(second).size());
}

TEST(OggPageCheck, MasksPagesThatDoNotBelongToTheLinkBeingRead) {
  TempDir folder;
  const Bytes tone = encodedTone(folder, "tone", 6000, 440);
  const Bytes other = encodedTone(folder, "other", 500, 880);
  if (tone.empty() || other.empty()) GTEST_SKIP() << "sox and oggenc are needed";
  const std::vector<PageSpan> pages = pagesOf(tone);
  ASSERT_GE(pages.size(), 3u);
  const size_t headersEnd = pages[1].end;  // first page and the header page
  const uint32_t serial = tone[14] | tone[15] << 8 | tone[16] << 16 | uint32_t{tone[17]} << 24;
  const Bytes otherFirstPage = slice(other, 0, pagesOf(other)[0].end);

  // A page nested in another's body: a page whose checksum holds, inside a page of
  // the foreign stream (whose own checksum then breaks when the inner one is masked).
  Bytes nesting = makePage(0x5EED, 0, 7, makePage(serial, 0, 2, Bytes(40, 0x55)));

  struct Case {
    const char* name;
    Bytes inserted;  // put between the header page and the first sound page
  };
  const Case cases[] = {
      {"a page of a stream the link does not have", makePage(0xBAD, 0, 1, Bytes(100, 0xAA))},
      {"a link begun before the last one ended", otherFirstPage},
      {"a page of version 1", makePage(serial, 0, 2, Bytes(60, 0x11), 1)},
      {"a page hidden in another page's body", nesting},
  };
  const std::vector<int16_t> expected = framesOf(tone);
  ASSERT_FALSE(expected.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = slice(tone, 0, headersEnd);
    append(file, c.inserted);
    append(file, slice(tone, headersEnd, tone.size()));
    Bytes checked = file;
    EXPECT_EQ(keepCheckedOggPages(checked), pages.size());
    // Only the inserted bytes changed: no capture pattern left among them.
    EXPECT_TRUE(slice(checked, 0, headersEnd) == slice(file, 0, headersEnd));
    const size_t insertedEnd = headersEnd + c.inserted.size();
    EXPECT_TRUE(slice(checked, insertedEnd, checked.size()) ==
                slice(file, insertedEnd, file.size()));
    const std::string inserted(checked.begin() + static_cast<long>(headersEnd),
                               checked.begin() + static_cast<long>(insertedEnd));
    EXPECT_EQ(inserted.find("OggS"), std::string::npos);
    EXPECT_EQ(framesOf(file), expected);
  }
}

// What the fuzz target does with a sound: read whole, after seeks, from the file
// and from memory.
void decodeEveryWay(const std::string& path) {
  for (int fromMemory = 0; fromMemory < 2; ++fromMemory) {
    SoundDecoder decoder;
    const DecodeStatus status =
        fromMemory ? decoder.openBytes(bytesOfFile(path)) : decoder.open(path.c_str());
    if (status != DecodeStatus::ok) continue;
    std::vector<int16_t> chunk;
    while (decoder.readChunk(chunk) > 0) {
    }
    for (uint32_t frame : {decoder.lengthFrames() / 2, 0u, decoder.lengthFrames()}) {
      decoder.seek(frame);
      while (decoder.readChunk(chunk) > 0) {
      }
    }
  }
}

TEST(OggPageCheck, KeptFindingsDecodeWithoutHarm) {
  const char* findings[] = {"crash-libogg-pagein-min.ogg", "leak-vorbisfile-crafted.ogg",
                            "leak-vorbis-multilink-crafted.ogg"};
  TempDir folder;
  for (const char* name : findings) {
    SCOPED_TRACE(name);
    const std::string path =
        testsupport::sourcePath(std::string("fuzz/corpus/sound_decoder/") + name);
    ASSERT_TRUE(testsupport::fileIsThere(path));
    testsupport::ChildEnd end = testsupport::runInChild(
        folder.path(), [&] { decodeEveryWay(path); }, 60);
    EXPECT_TRUE(end.exitedNormally);
    EXPECT_EQ(end.exitStatus, 99);
  }
}

}  // namespace
