// The media libraries opened locally on first use, and the one policy for those that cannot be
// (platform/media_libraries_private.h).
#include "platform/media_libraries_private.h"

#include <dlfcn.h>

#include <string>

#include "util/fatal_error.h"

const char* const kSdlLibraryName = "libSDL-1.2.so.0";
const char* const kSdlImageLibraryName = "libSDL_image-1.2.so.0";
const char* const kSndfileLibraryName = "libsndfile.so.1";
const char* const kVorbisfileLibraryName = "libvorbisfile.so.3";
const char* const kSoxrLibraryName = "libsoxr.so.0";
const char* const kPulseLibraryName = "libpulse.so.0";

namespace {

// A library's table as loaded: complete when error is empty, else the loader's reason.
template <class Table>
struct Loaded {
  Table functions;
  std::string error;
};

// Opens one library and resolves names into its table; the first failure is kept.
class Resolver {
 public:
  Resolver(const char* soname, std::string& error) : error_(error) {
    dlerror();
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) fail();
  }

  template <class Function>
  void resolve(const char* name, Function& slot) {
    if (!error_.empty()) return;
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
      fail();
      if (error_.empty()) error_ = std::string("no function ") + name;
      return;
    }
    slot = reinterpret_cast<Function>(address);
  }

  // A library missing a function is given back: nothing of it is used.
  ~Resolver() {
    if (handle_ != nullptr && !error_.empty()) dlclose(handle_);
  }

 private:
  void fail() {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "unknown reason";
  }

  std::string& error_;
  void* handle_ = nullptr;
};

#define ZENTROVA_RESOLVE(name) resolver.resolve(#name, loaded.functions.name);
#define ZENTROVA_LOADER(Table, soname, LIST) \
  Loaded<Table> load##Table() {              \
    Loaded<Table> loaded;                    \
    Resolver resolver(soname, loaded.error); \
    LIST(ZENTROVA_RESOLVE)                   \
    return loaded;                           \
  }
ZENTROVA_LOADER(SdlFunctions, kSdlLibraryName, ZENTROVA_SDL_FUNCTIONS)
ZENTROVA_LOADER(SdlImageFunctions, kSdlImageLibraryName, ZENTROVA_SDL_IMAGE_FUNCTIONS)
ZENTROVA_LOADER(SndfileFunctions, kSndfileLibraryName, ZENTROVA_SNDFILE_FUNCTIONS)
ZENTROVA_LOADER(VorbisfileFunctions, kVorbisfileLibraryName, ZENTROVA_VORBISFILE_FUNCTIONS)
ZENTROVA_LOADER(SoxrFunctions, kSoxrLibraryName, ZENTROVA_SOXR_FUNCTIONS)
ZENTROVA_LOADER(PulseFunctions, kPulseLibraryName, ZENTROVA_PULSE_FUNCTIONS)
#undef ZENTROVA_LOADER
#undef ZENTROVA_RESOLVE

// The policy: a library the caller cannot do without ends the program, naming it.
template <class Table>
const Table& required(const Loaded<Table>& loaded, const char* soname) {
  if (!loaded.error.empty()) {
    fatalError(std::string("Cannot load the library ") + soname + ": " + loaded.error);
  }
  return loaded.functions;
}

// ...and one it can do without is simply absent.
template <class Table>
const Table* ifPresent(const Loaded<Table>& loaded) {
  return loaded.error.empty() ? &loaded.functions : nullptr;
}

// Each library is loaded once, by whichever thread asks first (function-local statics).
const Loaded<SdlFunctions>& sdl() {
  static const Loaded<SdlFunctions> loaded = loadSdlFunctions();
  return loaded;
}

const Loaded<PulseFunctions>& pulse() {
  static const Loaded<PulseFunctions> loaded = loadPulseFunctions();
  return loaded;
}

}  // namespace

const SdlFunctions& sdlLibrary() { return required(sdl(), kSdlLibraryName); }

const SdlFunctions* sdlLibraryIfPresent() { return ifPresent(sdl()); }

const PulseFunctions* pulseLibraryIfPresent() { return ifPresent(pulse()); }

const SdlImageFunctions& sdlImageLibrary() {
  static const Loaded<SdlImageFunctions> loaded = loadSdlImageFunctions();
  return required(loaded, kSdlImageLibraryName);
}

const SndfileFunctions& sndfileLibrary() {
  static const Loaded<SndfileFunctions> loaded = loadSndfileFunctions();
  return required(loaded, kSndfileLibraryName);
}

const VorbisfileFunctions& vorbisfileLibrary() {
  static const Loaded<VorbisfileFunctions> loaded = loadVorbisfileFunctions();
  return required(loaded, kVorbisfileLibraryName);
}

const SoxrFunctions& soxrLibrary() {
  static const Loaded<SoxrFunctions> loaded = loadSoxrFunctions();
  return required(loaded, kSoxrLibraryName);
}
