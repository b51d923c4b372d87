// Whole-file copies over POSIX; see platform/file_copy.h.
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/native_path.h"

static_assert(sizeof(off_t) >= 8, "file sizes and positions are 64-bit");

namespace {
const size_t kChunkSize = size_t{1} << 20;  // files are copied and converted in chunks

// The path opened for reading if it is a regular file, with the opened file's status;
// null otherwise. openNative opens nothing but a regular file for reading (a pipe or a
// device is never opened, and the open never waits).
FILE* openRegularFile(const std::string& path, struct stat& info) {
  FILE* file = openNative(path, "rb");
  if (file != nullptr && fstat(fileno(file), &info) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// True if path names the file whose status is given (the same file under another name).
bool isSameFile(const struct stat& file, const std::string& path) {
  struct stat other;
  return stat(path.c_str(), &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

bool allZero(const char* bytes, size_t count) {
  return count > 0 && bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0;
}

// Writes a file chunk by chunk. In a regular file, chunks of zeros are skipped over and
// left as holes (they read back as zeros), so a sparse file does not fill the disk.
class ChunkWriter {
 public:
  // overwrite: the file still holds old bytes, written over from its start (zeros
  // too) and cut after the last new byte.
  explicit ChunkWriter(FILE* file, bool overwrite = false) : file_(file), overwrite_(overwrite) {
    struct stat info;
    seekable_ = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  }

  void write(const char* bytes, size_t count) {
    if (!ok_ || count == 0) return;
    if (seekable_ && !overwrite_ && allZero(bytes, count)) {
      length_ += count;
      return;
    }
    if (position_ != length_) ok_ = fseeko(file_, static_cast<off_t>(length_), SEEK_SET) == 0;
    ok_ = ok_ && std::fwrite(bytes, 1, count, file_) == count;
    length_ += count;
    position_ = length_;
  }

  // Closes the file with its full length; true if every byte reached it.
  bool finish() {
    ok_ = ok_ && std::fflush(file_) == 0;
    if (ok_ && (overwrite_ || position_ != length_))
      ok_ = ftruncate(fileno(file_), static_cast<off_t>(length_)) == 0;
    return (std::fclose(file_) == 0) && ok_;
  }

 private:
  FILE* file_;
  bool overwrite_;
  bool seekable_ = false;
  bool ok_ = true;
  uint64_t length_ = 0;    // bytes given so far
  uint64_t position_ = 0;  // where the stream stands
};

// Writes the bytes to out, converted if convert is given; scratch holds that form.
void writeChunk(const char* bytes, size_t count, const ByteConversion* convert, ChunkWriter& out,
                std::string& scratch) {
  if (convert == nullptr) return out.write(bytes, count);
  scratch.clear();
  (*convert)(bytes, count, scratch);
  out.write(scratch.data(), scratch.size());
}

// Copies the rest of in to out chunk by chunk (converted if convert is given); false if
// in could not be read.
bool copyChunks(FILE* in, ChunkWriter& out, const ByteConversion* convert) {
  std::vector<char> chunk(kChunkSize);
  std::string scratch;
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
    writeChunk(chunk.data(), got, convert, out, scratch);
  }
  return !std::ferror(in);
}

// The existing regular file at target open for writing over it, not emptied, once the
// disk has given it the blocks for length bytes: a disk too full for the copy leaves
// the old content as it was. Null, the file unchanged, where the space is not there.
FILE* openForOverwrite(const std::string& target, uint64_t length) {
  int descriptor = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  bool ready =
      fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && fcntl(descriptor, F_SETFL, 0) == 0;
  if (ready && length > 0 &&
      fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) {
    // No reservation on this file system: written as it comes, as before.
    ready = errno == EOPNOTSUPP || errno == ENOSYS;
    if (!ready) {
      int trimmed = ftruncate(descriptor, info.st_size);  // blocks it took past the end go
      (void)trimmed;
    }
  }
  FILE* out = ready ? fdopen(descriptor, "wb") : nullptr;  // "wb" on a descriptor cuts nothing
  if (out == nullptr) ::close(descriptor);
  return out;
}

// The stream a copy of length bytes writes to target: a temporary file beside it
// (named in temporary, with the old file's owner, group and permissions) where the
// folder takes one; otherwise the existing file itself, written over (overwrite set)
// once the disk has the room, and a device or a pipe directly. False if the target
// is there but may not be written, the disk has no room, or nothing could be opened.
bool openCopyTarget(const std::string& target, uint64_t length, FILE*& out,
                    TemporaryFile& temporary, bool& overwrite) {
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  overwrite = false;
  if (exists && !mayWriteFile(target)) return false;
  if ((!exists || S_ISREG(old.st_mode)) && createTemporaryBeside(target, 0666, temporary)) {
    if ((!exists || takeOwnerAndMode(temporary.descriptor, old)) &&
        (out = fdopen(temporary.descriptor, "wb")) != nullptr) {
      return true;
    }
    ::close(temporary.descriptor);
    unlink(temporary.name.c_str());
    temporary = TemporaryFile();
  }
  if (exists && S_ISREG(old.st_mode)) {
    out = openForOverwrite(target, length);
    overwrite = true;
  } else {
    out = openNative(target, "wb");
  }
  return out != nullptr;
}
}  // namespace

bool copyFileNative(const std::string& source, const std::string& destination) {
  struct stat info;
  FILE* in = openRegularFile(source, info);
  if (in == nullptr) return false;      // missing, unreadable, or not a file
  if (isSameFile(info, destination)) {  // nothing to copy; "wb" would empty it
    std::fclose(in);
    return true;
  }
  FILE* out = nullptr;
  TemporaryFile temporary;
  bool overwrite = false;
  const std::string target = resolvedFile(destination);
  if (!openCopyTarget(target, static_cast<uint64_t>(info.st_size), out, temporary, overwrite)) {
    std::fclose(in);
    return false;
  }
  ChunkWriter writer(out, overwrite);
  bool read = copyChunks(in, writer, nullptr);
  std::fclose(in);
  bool copied = writer.finish() && read;
  if (temporary.name.empty()) return copied;
  // The new content takes the name only once every byte is there.
  copied = copied && std::rename(temporary.name.c_str(), target.c_str()) == 0;
  if (!copied) unlink(temporary.name.c_str());
  return copied;
}

CopyResult writeConvertedCopy(const std::string& source, const std::string& destination,
                              const ByteConversion& convert) {
  struct stat info;
  FILE* in = openRegularFile(source, info);
  if (in == nullptr) return CopyResult::failed;
  std::string whole;
  bool inPlace = isSameFile(info, destination);
  if (inPlace) {
    WholeRead read = readOpenFileUpTo(in, static_cast<uint64_t>(info.st_size), whole);
    std::fclose(in);
    if (read == WholeRead::tooLarge) return CopyResult::tooLarge;
    if (read == WholeRead::failed) return CopyResult::failed;
  }
  FILE* out = openNative(destination, "wb");
  if (out == nullptr) {
    if (!inPlace) std::fclose(in);
    return CopyResult::failed;
  }
  ChunkWriter writer(out);
  bool read = true;
  if (inPlace) {
    std::string scratch;
    for (size_t at = 0; at < whole.size(); at += kChunkSize) {
      writeChunk(whole.data() + at, std::min(kChunkSize, whole.size() - at), &convert, writer,
                 scratch);
    }
  } else {
    read = copyChunks(in, writer, &convert);
    std::fclose(in);
  }
  return writer.finish() && read ? CopyResult::copied : CopyResult::failed;
}
