// Folder calls and wildcard searches over POSIX (mkdir, rmdir, getcwd, opendir,
// readdir, stat); see platform/win32_files.h for the matching rules.
#include "platform/win32_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// --- wildcard matching -------------------------------------------------------

// A pattern character as the desktop platform reads it.
enum class Token { kLiteral, kAnyRun, kRunToLastDot, kOneChar, kDotOrEnd };

struct PatternToken {
  Token kind;
  char ch;  // for kLiteral
};

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool isWildcard(char ch) { return ch == '*' || ch == '?'; }

// '?' always, '*' before a '.' and a '.' before a wildcard or at the end take
// their special forms; "*.*" is a plain '*'.
std::vector<PatternToken> tokenize(const std::string& pattern) {
  std::vector<PatternToken> tokens;
  if (pattern == "*.*") return {{Token::kAnyRun, 0}};
  for (size_t i = 0; i < pattern.size(); ++i) {
    char ch = pattern[i];
    bool last = i + 1 == pattern.size();
    char next = last ? '\0' : pattern[i + 1];
    if (ch == '?') {
      tokens.push_back({Token::kOneChar, 0});
    } else if (ch == '*') {
      tokens.push_back({next == '.' ? Token::kRunToLastDot : Token::kAnyRun, 0});
    } else if (ch == '.' && (last || isWildcard(next))) {
      tokens.push_back({Token::kDotOrEnd, 0});
    } else {
      tokens.push_back({Token::kLiteral, ch});
    }
  }
  return tokens;
}

// Name positions reachable after one more token, given the reachable ones. Each
// token takes one pass over the name (a run marks every position from the first
// one it starts at), so a match costs the pattern's length times the name's.
void step(const PatternToken& token, const std::string& name, size_t lastDot,
          const std::vector<char>& reachable, std::vector<char>& next) {
  const size_t n = name.size();
  std::fill(next.begin(), next.end(), 0);
  switch (token.kind) {
    case Token::kAnyRun: {
      bool started = false;
      for (size_t k = 0; k <= n; ++k) next[k] = started = started || reachable[k];
      break;
    }
    case Token::kRunToLastDot: {  // never swallows the name's last dot
      // A run that starts at or before the last dot ends there at the latest; one
      // that starts behind it may reach the end.
      bool started = false;
      for (size_t k = 0; k <= n; ++k) {
        if (lastDot != std::string::npos && k == lastDot + 1) started = false;
        next[k] = started = started || reachable[k];
      }
      break;
    }
    default:
      for (size_t j = 0; j <= n; ++j) {
        if (!reachable[j]) continue;
        bool atEnd = j == n;
        if (token.kind == Token::kLiteral) {
          if (!atEnd && upper(name[j]) == upper(token.ch)) next[j + 1] = 1;
        } else if (token.kind == Token::kOneChar) {  // nothing at a '.' or the end
          next[(atEnd || name[j] == '.') ? j : j + 1] = 1;
        } else if (atEnd || name[j] == '.') {  // kDotOrEnd
          next[atEnd ? j : j + 1] = 1;
        }
      }
      break;
  }
}

// True if name matches the tokenized pattern.
bool tokensMatch(const std::vector<PatternToken>& tokens, const std::string& name) {
  const size_t lastDot = name.find_last_of('.');
  std::vector<char> reachable(name.size() + 1, 0), next(name.size() + 1, 0);
  reachable[0] = 1;
  for (const PatternToken& token : tokens) {
    step(token, name, lastDot, reachable, next);
    reachable.swap(next);
    if (std::find(reachable.begin(), reachable.end(), 1) == reachable.end()) return false;
  }
  return reachable[name.size()] != 0;
}

// --- searches ----------------------------------------------------------------

struct Search {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

bool isFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

WIN32_FIND_DATAA findData(const std::string& folder, const char* name) {
  WIN32_FIND_DATAA data = {};
  data.dwFileAttributes =
      isFolder(folder + "/" + name) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  std::strncpy(data.cFileName, name, MAX_PATH - 1);  // names are at most NAME_MAX bytes
  return data;
}

bool byUpperName(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
  std::string left = a.cFileName, right = b.cFileName;
  std::transform(left.begin(), left.end(), left.begin(), upper);
  std::transform(right.begin(), right.end(), right.begin(), upper);
  return left != right ? left < right : std::strcmp(a.cFileName, b.cFileName) < 0;
}

// Every entry of folder whose name matches namePattern, sorted.
std::vector<WIN32_FIND_DATAA> matchingEntries(const std::string& folder,
                                              const std::string& namePattern) {
  std::vector<WIN32_FIND_DATAA> entries;
  DIR* stream = opendir(folder.c_str());
  if (stream == nullptr) return entries;
  const std::vector<PatternToken> tokens = tokenize(namePattern);
  while (dirent* entry = readdir(stream)) {
    if (tokensMatch(tokens, entry->d_name)) {
      entries.push_back(findData(folder, entry->d_name));
    }
  }
  closedir(stream);
  std::sort(entries.begin(), entries.end(), byUpperName);
  return entries;
}

}  // namespace

bool wildcardMatches(const std::string& pattern, const std::string& name) {
  return tokensMatch(tokenize(pattern), name);
}

int CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
  return mkdir(nativePath(path).c_str(), 0777) == 0;
}

int RemoveDirectoryA(const char* path) { return rmdir(nativePath(path).c_str()) == 0; }

uint32_t GetCurrentDirectoryA(uint32_t bufferLength, char* buffer) {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return 0;
  uint32_t length = static_cast<uint32_t>(std::strlen(here));
  if (length + 1 > bufferLength) return length + 1;
  std::memcpy(buffer, here, length + 1);
  return length;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  std::string path = nativePath(pattern);
  size_t separator = path.find_last_of('/');
  std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
  if (folder.empty()) folder = "/";  // a pattern such as "/x*" searches the root
  std::string namePattern = separator == std::string::npos ? path : path.substr(separator + 1);
  if (namePattern.empty()) return INVALID_HANDLE_VALUE;

  Search* search = new Search;
  search->entries = matchingEntries(folder, namePattern);
  if (!FindNextFileA(search, data)) {
    delete search;
    return INVALID_HANDLE_VALUE;
  }
  return search;
}

int FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
  if (search == INVALID_HANDLE_VALUE || search == nullptr) return 0;
  Search* state = static_cast<Search*>(search);
  if (state->next >= state->entries.size()) return 0;
  *data = state->entries[state->next++];
  return 1;
}

int FindClose(HANDLE search) {
  if (search == INVALID_HANDLE_VALUE || search == nullptr) return 0;
  delete static_cast<Search*>(search);
  return 1;
}
