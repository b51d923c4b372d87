// File conveniences beside the file tools and settings files: the program's
// own folder (to find its data wherever it is started from), settings read with
// a default for a missing file or key, and a write that adds a key the file
// does not have yet (creating the file when there is none).
//
// Settings files are those of util/settings_file.h ("key = value" lines, "//"
// comments).
//
// Failures: readSetting never fails, whatever the file; writeSetting
// ends the process through fatalError with "Error writing " and the path when
// the file cannot be written, and with a message naming the key for a key or
// value a settings line cannot carry.
// Depends on: settingsTools, SettingsFile, fileTools, FileWriter, textTools and
// the platform's program location.
#pragma once

#include <string>

// The folder of the running program's file, ending with '/' (as
// "/usr/local/libexec/zentrova/"), or "" when the system does not say.
std::string programFolder();

// The key's value in the settings file at path; fallback when the file is
// missing or not a readable regular file, or the key is absent.
std::string readSetting(const std::string& path, const std::string& key,
                        const std::string& fallback);
// The key's value read as a whole number (parseInt), or fallback as above.
int readSettingInt(const std::string& path, const std::string& key, int fallback);
// The key's value read as a float (parseFloat), or fallback as above.
float readSettingFloat(const std::string& path, const std::string& key, float fallback);

// True when key and value fit on one settings line and read back as written:
// neither empty, neither holding '=', "//" or a line-separating byte (0 to 14),
// no spaces at their ends.
bool settingFits(const std::string& key, const std::string& value);
// Sets key to value in the settings file at path: a key the file has goes through
// settingsTools.setValue (the file is rewritten whole, safely); a key it lacks is
// added as a line "key = value" at its end, the rest of the file left as it is;
// a missing file is created with that one line. CR LF line ends.
void writeSetting(const std::string& path, const std::string& key, const std::string& value);
