// The sound device at start-up, through the play_sound tool as users run it (no
// SDL_AUDIODRIVER): a sound server that does not answer is given up within about
// a second for the silent output, with one line on stderr saying so; a server
// named only in the client configuration is found and played through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/sound/sound_fixtures.h"
#include "tests/support/test_support.h"

using namespace soundfixtures;
using testsupport::TempDir;

namespace {

const char kHungLine[] = "sound: the sound server does not answer; sounds play silently\n";

bool pulseaudioThere() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

struct PlayRun {
  int status = -1;
  double seconds = 0;
  std::string out, err;
};

// Runs play_sound on file with the environment of a desktop session without a
// runtime folder, plus settings (NAME=value words); bounded to 30 s.
PlayRun playSound(const TempDir& folder, const std::string& file, const std::string& settings) {
  const std::string command =
      "env -u SDL_AUDIODRIVER -u XDG_RUNTIME_DIR -u PULSE_SERVER " + settings + " timeout 30 " +
      quoted(testsupport::buildPath("play_sound")) + " " + quoted(file) + " >" +
      quoted(folder.file("out")) + " 2>" + quoted(folder.file("err"));
  const auto started = std::chrono::steady_clock::now();
  PlayRun run;
  run.status = std::system(command.c_str());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.out = testsupport::readFile(folder.file("out"));
  run.err = testsupport::readFile(folder.file("err"));
  return run;
}

// A Unix socket that takes connections into its queue and never answers: what a
// client sees of a stopped server.
class SilentSocket {
 public:
  explicit SilentSocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd_, 16) == 0;
  }
  ~SilentSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// A private PulseAudio server on a null sink, listening on socketPath; stopped
// and ended by its process id.
class PrivateServer {
 public:
  PrivateServer(const TempDir& folder, const std::string& socketPath) {
    const std::string home = folder.file("home"), runtime = folder.file("run");
    std::system(("mkdir -p " + quoted(home) + " " + quoted(runtime)).c_str());
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      std::freopen(folder.file("server.log").c_str(), "w", stderr);
      const std::string unixModule =
          "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath;
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--disallow-exit", "-L", unixModule.c_str(), "-L", "module-null-sink",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && access(socketPath.c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ready_ = pid_ > 0 && access(socketPath.c_str(), F_OK) == 0;
  }
  ~PrivateServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }
  void stop() { kill(pid_, SIGSTOP); }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

std::string clientConfig(const TempDir& folder, const std::string& socketPath) {
  const std::string path = folder.file("client.conf");
  testsupport::writeFile(path, "default-server = unix:" + socketPath + "\nautospawn = no\n");
  return path;
}

// A server that takes the connection and never answers, named by PULSE_SERVER or
// only in the client configuration; and, where the machine has PulseAudio, a
// private server stopped with SIGSTOP. Each time: the silent output within about
// a second, one line on stderr.
TEST(SoundDevice, ServerThatDoesNotAnswerIsGivenUpWithinASecond) {
  TempDir folder;
  const std::string tone = folder.file("tone.wav");
  writeToneWav(tone, 200);
  const std::string socketPath = folder.file("silent.sock");
  SilentSocket silent(socketPath);
  ASSERT_TRUE(silent.ok());
  const std::string config = clientConfig(folder, socketPath);

  const struct {
    const char* name;
    std::string settings;
  } cases[] = {
      {"PULSE_SERVER", "PULSE_SERVER=unix:" + socketPath + " PULSE_CLIENTCONFIG=/dev/null"},
      {"client configuration", "PULSE_CLIENTCONFIG=" + config},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun run = playSound(folder, tone, c.settings);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(run.seconds, 2.5);  // about 1 s of waiting and 0.2 s of tone, not a minute
    EXPECT_NE(run.out.find("(silent output)"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, kHungLine);
  }

  if (!pulseaudioThere()) {
    GTEST_SKIP() << "pulseaudio is not installed: no stopped private server tried";
  }
  TempDir serverFolder;
  const std::string serverSocket = serverFolder.file("native");
  PrivateServer server(serverFolder, serverSocket);
  ASSERT_TRUE(server.ready()) << testsupport::readFile(serverFolder.file("server.log"));
  server.stop();
  const PlayRun run =
      playSound(folder, tone, "PULSE_CLIENTCONFIG=" + clientConfig(serverFolder, serverSocket));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.seconds, 2.5);
  EXPECT_NE(run.out.find("(silent output)"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, kHungLine);
}

// A server named only by the client configuration's default-server, with no
// runtime folder and no PULSE_SERVER: SDL plays through it.
TEST(SoundDevice, ServerNamedOnlyInTheClientConfigurationIsPlayedThrough) {
  if (!pulseaudioThere())
    GTEST_SKIP() << "pulseaudio is not installed: no private server to play through";
  TempDir folder;
  const std::string tone = folder.file("tone.wav");
  writeToneWav(tone, 200);
  const std::string socketPath = folder.file("native");
  PrivateServer server(folder, socketPath);
  ASSERT_TRUE(server.ready()) << testsupport::readFile(folder.file("server.log"));
  const PlayRun run =
      playSound(folder, tone, "PULSE_CLIENTCONFIG=" + clientConfig(folder, socketPath));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("(silent output)"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

}  // namespace
