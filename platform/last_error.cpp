// The thread's last error and the system texts FormatMessageA gives for its codes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32_window.h"
#include "platform/x11_private.h"

using namespace x11windows;

namespace {

// Each thread has its own copy, so a failure on one thread is not seen by GetLastError on another.
// A successful FormatMessageA leaves it unchanged, so it only means something right after a call
// has reported failure.
thread_local DWORD lastErrorCode = ERROR_SUCCESS;

struct SystemText {
  DWORD code;
  const char* text;
};

const SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough room left for this operation."},
    {ERROR_NOT_READY, "The display is not ready."},
    {ERROR_GEN_FAILURE, "The display server refused the request."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the text."},
    {ERROR_MOD_NOT_FOUND, "The module is not loaded."},
    {ERROR_MR_MID_NOT_FOUND, "There is no text for this message number."},
    {ERROR_INVALID_WINDOW_HANDLE, "The window handle is not valid."},
    {ERROR_CANNOT_FIND_WND_CLASS, "There is no window class of that name."},
    {ERROR_CLASS_ALREADY_EXISTS, "The window class is already registered."},
    {ERROR_CLASS_DOES_NOT_EXIST, "The window class does not exist."},
    {ERROR_CLASS_HAS_WINDOWS, "The window class still has windows."},
    {ERROR_INVALID_INDEX, "The index is not valid."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "There is no resource of that name."},
    {ERROR_INVALID_PIXEL_FORMAT, "The pixel format is not valid."},
};

// A linear search by code; null means the code has no entry, which FormatMessageA reports as
// ERROR_MR_MID_NOT_FOUND.
const char* systemTextOf(DWORD code) {
  for (const SystemText& entry : kSystemTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace

namespace x11windows {

// Records code as the last error; returns zero so failing paths can end with it.
int fail(DWORD code) {
  lastErrorCode = code;
  return 0;
}

}  // namespace x11windows

DWORD GetLastError() { return lastErrorCode; }
void SetLastError(DWORD code) { lastErrorCode = code; }

DWORD FormatMessageA(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     char* buffer, DWORD size, void* /*arguments*/) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || buffer == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  const char* text = systemTextOf(messageId);
  if (text == nullptr) return fail(ERROR_MR_MID_NOT_FOUND);
  // The line break counts in the returned length, the terminating zero does not: "The display is
  // not ready." has 25 characters, so the result is 27 and the caller's buffer needs 28 bytes.
  std::string line = std::string(text) + "\r\n";
  DWORD length = static_cast<DWORD>(line.size());
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // Here size is a minimum for the block, not a limit; with size 0 the block is exactly the text
    // and its terminator.
    size_t blockSize = std::max<size_t>(length + 1, size);
    char* block = static_cast<char*>(std::malloc(blockSize));
    if (block == nullptr) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // In this mode buffer is really the address of a char* variable, which receives the block. The
    // caller then owns it and releases it with LocalFree, which matches the malloc above.
    std::memcpy(block, line.c_str(), length + 1);
    *reinterpret_cast<char**>(buffer) = block;
    return length;
  }
  // Checked before copying, so a buffer that is too small is left untouched rather than given a
  // cut text.
  if (length + 1 > size) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, line.c_str(), length + 1);
  return length;
}

void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}
