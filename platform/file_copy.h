// Whole-file copies between system names (see platform/native_path.h), plain or
// with every byte passed through a conversion on its way, chunk by chunk so that
// a file of any length is copied in bounded memory.
//
// A plain copy never writes through a name in place while it can avoid it: the new
// content goes to a temporary file beside the target (platform/file_replacement.h),
// with the old file's owner, group and permissions, and takes the name by rename
// once every byte is there. In a regular file, chunks of zeros are skipped over and
// left as holes (they read back as zeros), so a sparse file does not fill the disk.
//
// Failures: false (or CopyResult::failed) where the source cannot be read, the
// target may not be written or a byte did not get there; CopyResult::tooLarge,
// nothing written, where a file must be held in memory whole and cannot be.
// Depends on: POSIX (stat, open, fallocate, ftruncate, rename).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Copies the regular file source to destination, which is replaced whole: through a
// temporary file and a rename where the folder takes one, else written over in place
// once the disk has the room for it (the old content stays where it has not); a
// device or a pipe at destination is written directly, a link is followed to its
// file. Copying a file onto itself changes nothing and succeeds. False, the target
// as it was, for a source that is missing, unreadable or not a regular file, a
// target this process may not write, a disk without the room, or a failed write.
bool copyFileNative(const std::string& source, const std::string& destination);

// A conversion of bytes on their way: appends the converted form of count bytes to out.
using ByteConversion = std::function<void(const char* bytes, size_t count, std::string& out)>;

enum class CopyResult { copied, failed, tooLarge };

// Writes the converted form of the regular file source to destination ("wb": made
// or emptied), which may be the same file: the source is then read whole first.
// failed, nothing written, if the source cannot be read; failed if a byte did not
// get there; tooLarge, nothing written, if a source that is its own destination
// cannot be held in memory.
CopyResult writeConvertedCopy(const std::string& source, const std::string& destination,
                              const ByteConversion& convert);
