// The device output: whether the machine shows a sound device at all, SDL's audio device opened
// and closed, its callback that mixes each buffer, and the lock that keeps the callback and the
// library calls apart. A sound server is asked first, with a deadline: one that does not answer
// (a stopped server) would hold SDL's audio start-up for a minute, so the silent output is taken.
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/media_libraries_private.h"
#include "platform/sound_library.h"
#include "platform/sound_library_private.h"

using namespace soundlibrary;

namespace {

const int kDeviceBufferFrames = 1024;

void audioCallback(void*, Uint8* stream, int bytes) {
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  int frames = bytes / (kOutputChannels * 2);
  for (int done = 0; done < frames; done += kMixBlockFrames) {
    mixBlock(out + done * kOutputChannels, std::min(kMixBlockFrames, frames - done));
  }
}

bool silenceRequested() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

// An ALSA playback device node: /dev/snd/pcmC<card>D<device>p.
bool alsaPlaybackDeviceThere() {
  DIR* folder = opendir("/dev/snd");
  if (folder == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name.compare(0, 3, "pcm") == 0 && name.back() == 'p') found = true;
  }
  closedir(folder);
  return found;
}

bool soundServerSocketThere() {
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  std::string folder = runtime;
  return access((folder + "/pulse/native").c_str(), F_OK) == 0 ||
         access((folder + "/pipewire-0").c_str(), F_OK) == 0;
}

// True when the machine shows something SDL could play through: a driver named
// in SDL_AUDIODRIVER, an ALSA playback device, an OSS device or a sound server's
// socket. Without any, opening SDL's audio can only fail, after the system's
// audio library has printed its complaints, so the silent output is taken at once.
bool soundDeviceVisible() {
  return std::getenv("SDL_AUDIODRIVER") != nullptr || alsaPlaybackDeviceThere() ||
         access("/dev/dsp", W_OK) == 0 || soundServerSocketThere();
}

// How long the sound server may take to answer before the silent output is taken.
const int64_t kServerDeadlineUs = 900000;

int64_t monotonicUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

enum class ServerAnswer { none, ready, silent };

// Asks libpulse for the sound server SDL would play through (found wherever libpulse looks:
// PULSE_SERVER, the client configuration's default-server, the runtime folder's socket) and
// waits for it to answer, at most kServerDeadlineUs: ready when it answers, none when there is
// no server, silent when it does not answer in time.
ServerAnswer askSoundServer() {
  const PulseFunctions* pulse = pulseLibraryIfPresent();
  if (pulse == nullptr) return ServerAnswer::none;  // no libpulse: no server to ask
  pa_mainloop* loop = pulse->pa_mainloop_new();
  if (loop == nullptr) return ServerAnswer::none;
  pa_context* context = pulse->pa_context_new(pulse->pa_mainloop_get_api(loop), "sound device probe");
  ServerAnswer answer = ServerAnswer::none;
  if (context != nullptr &&
      pulse->pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
    const int64_t deadline = monotonicUs() + kServerDeadlineUs;
    for (;;) {
      const pa_context_state_t state = pulse->pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) {
        answer = ServerAnswer::ready;
        break;
      }
      if (!PA_CONTEXT_IS_GOOD(state)) break;  // no server there
      const int64_t left = deadline - monotonicUs();
      if (left <= 0) {
        answer = ServerAnswer::silent;
        break;
      }
      if (pulse->pa_mainloop_prepare(loop, static_cast<int>(left)) < 0 || pulse->pa_mainloop_poll(loop) < 0 ||
          pulse->pa_mainloop_dispatch(loop) < 0) {
        break;
      }
    }
    pulse->pa_context_disconnect(context);
  }
  if (context != nullptr) pulse->pa_context_unref(context);
  pulse->pa_mainloop_free(loop);
  return answer;
}

bool openDevice() {
  const SdlFunctions* sdl = sdlLibraryIfPresent();
  if (sdl == nullptr) return false;  // no SDL: no device
  if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
  SDL_AudioSpec desired;
  std::memset(&desired, 0, sizeof desired);
  desired.freq = kOutputRate;
  desired.format = AUDIO_S16SYS;
  desired.channels = kOutputChannels;
  desired.samples = kDeviceBufferFrames;
  desired.callback = audioCallback;
  // No obtained layout: SDL converts to whatever the hardware takes.
  if (sdl->SDL_OpenAudio(&desired, nullptr) < 0) {
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

namespace soundlibrary {

OutputState output;

OutputLock::OutputLock() : locked_(output.device) {
  if (locked_) sdlLibrary().SDL_LockAudio();
}

OutputLock::~OutputLock() {
  if (locked_) sdlLibrary().SDL_UnlockAudio();
}

void openOutput() {
  output.framesMixed = 0;
  output.device = false;
  if (!silenceRequested()) {
    // SDL tries its sound server driver first unless another driver is named.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool serverTried = driver == nullptr || std::strcmp(driver, "pulse") == 0;
    const ServerAnswer server = serverTried ? askSoundServer() : ServerAnswer::none;
    if (server == ServerAnswer::silent) {
      std::fprintf(stderr, "sound: the sound server does not answer; sounds play silently\n");
    } else {
      output.device = (server == ServerAnswer::ready || soundDeviceVisible()) && openDevice();
      if (!output.device) std::fprintf(stderr, "sound: no sound device; sounds play silently\n");
    }
  }
  if (!output.device) restartSilentClock();
  output.open = true;
  if (output.device) sdlLibrary().SDL_PauseAudio(0);
}

void closeOutput() {
  if (output.device) {
    sdlLibrary().SDL_CloseAudio();
    sdlLibrary().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  output.device = false;
  output.open = false;
}

}  // namespace soundlibrary
