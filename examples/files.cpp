// files [FOLDER]: the program's own folder, a settings file read with defaults
// and written back (keys added when missing), and a listing of FOLDER (the
// current one by default), on standard output. No window.
#include <cstdio>
#include <vector>

#include "zentrova_toolkit.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : fileTools.currentFolder();
  std::printf("program folder: %s\n", programFolder().c_str());

  const std::string settings = "example.cfg";                // in the current folder
  const int runs = readSettingInt(settings, "runs", 0) + 1;  // 0 when no file or no key
  const std::string name = readSetting(settings, "player", "nobody");
  writeSetting(settings, "runs", textTools.formatInt(runs));  // created or added if missing
  writeSetting(settings, "player", name);
  std::printf("run %d for %s (%s)\n", runs, name.c_str(), settings.c_str());

  std::vector<std::string> names;
  fileTools.listFiles(folder + "/*", names, true, false);  // files and folders, bare names
  std::printf("%zu entries in %s:\n", names.size(), folder.c_str());
  for (const std::string& entry : names) std::printf("  %s\n", entry.c_str());
}
