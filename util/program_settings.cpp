#include "util/program_settings.h"

#include "platform/file_replacement.h"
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
// a line end of its own when the last line has none. The new content replaces the
// file whole (see platform/file_replacement.h), so the old content stays whole until
// the new one is; where the folder takes no new file, the file is written in place.
void appendSetting(const std::string& path, const std::string& key, const std::string& value) {
  std::string bytes;
  if (fileTools.fileExists(path) && !fileTools.readWholeFile(path, bytes)) {
    fatalError("Error writing " + path);
  }
  if (!endsWithLineEnd(bytes)) bytes += "\r\n";
  bytes += key + " = " + value + "\r\n";
  if (!replaceFileWithBytes(nativePath(path), bytes)) fatalError("Error writing " + path);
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
  std::string trimmedKey = key;
  textTools.trim(trimmedKey);
  std::string trimmedValue = value;
  textTools.trim(trimmedValue);
  for (const std::string* text : {&key, &value}) {
    if (holdsLineBreak(*text) || text->find('=') != std::string::npos ||
        text->find("//") != std::string::npos) {
      return false;
    }
  }
  return !key.empty() && !value.empty() && trimmedKey == key && trimmedValue == value;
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
