#include "util/program_settings.h"

#include "platform/file_replacement.h"
#include "platform/locked_file.h"
#include "platform/native_path.h"
#include "platform/program_location.h"
#include "util/fatal_error.h"
#include "util/file_tools.h"
#include "util/settings_file.h"
#include "util/text_tools.h"

namespace {

// Whether the file at path has the key; false for a missing file.
bool hasKey(const std::string& path, const std::string& key, std::string* value) {
  if (!fileTools.fileExists(path)) return false;
  SettingsFile settings;
  std::string bytes;
  // A file that cannot be held whole counts as having no keys (no fatal end here).
  if (!fileTools.readWholeFile(path, bytes) || !settings.loadText(bytes, true)) return false;
  auto found = settings.values.find(key);
  if (found == settings.values.end()) return false;
  if (value != nullptr) *value = found->second;
  return true;
}

bool holdsLineBreak(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= 14) return true;
  }
  return false;
}

bool endsWithLineEnd(const std::string& bytes) {
  return bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
}

// Adds "key = value" CR LF at the end of the file (created when missing), after
// a line end of its own when the last line has none. An existing file is changed as
// setValue changes it: the file behind any link, under its lock, its new content
// replacing the old one whole (see platform/locked_file.h).
void appendSetting(const std::string& path, const std::string& key, const std::string& value) {
  const std::string line = key + " = " + value + "\r\n";
  if (!fileTools.fileExists(path)) {
    if (!replaceFileWithBytes(nativePath(path), line)) fatalError("Error writing " + path);
    return;
  }
  const std::string target = resolvedFile(nativePath(path));
  LockedFile lock(target);
  std::string bytes;
  if (lock.file() == nullptr || !fileTools.readOpenFile(lock.file(), path, bytes)) {
    fatalError("Error writing " + path);
  }
  std::string appended = bytes;
  if (!endsWithLineEnd(appended)) appended += "\r\n";
  appended += line;
  if (!mayWriteFile(target) || !replaceLockedFile(lock, target, bytes, appended)) {
    fatalError("Error writing " + path);
  }
}

}  // namespace

std::string programFolder() {
  const std::string file = programFilePath();
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

std::string readSetting(const std::string& path, const std::string& key,
                        const std::string& fallback) {
  std::string value;
  return hasKey(path, key, &value) ? value : fallback;
}

int readSettingInt(const std::string& path, const std::string& key, int fallback) {
  std::string value;
  return hasKey(path, key, &value) ? textTools.parseInt(value) : fallback;
}

float readSettingFloat(const std::string& path, const std::string& key, float fallback) {
  std::string value;
  return hasKey(path, key, &value) ? textTools.parseFloat(value) : fallback;
}

bool settingFits(const std::string& key, const std::string& value) {
  for (const std::string* text : {&key, &value}) {
    if (text->empty() || text->front() == ' ' || text->back() == ' ' || holdsLineBreak(*text) ||
        text->find('=') != std::string::npos || text->find("//") != std::string::npos) {
      return false;
    }
  }
  return true;
}

void writeSetting(const std::string& path, const std::string& key, const std::string& value) {
  if (!settingFits(key, value)) {
    fatalError("The setting \"" + key + "\" cannot be written to " + path +
               ": no '=', \"//\" or line break in key or value, no spaces at their ends");
  }
  if (hasKey(path, key, nullptr)) {
    settingsTools.setValue(path, key, value);
  } else {
    appendSetting(path, key, value);
  }
}
