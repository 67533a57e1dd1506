// WAV files played by aplay (alsa-utils) in a process of its own, so the program never
// waits for a sound. Without aplay or without a sound device nothing is started.
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/window/fltk/fltk_internal.h"

extern char** environ;

namespace tikora::platform::fltkui {

namespace {

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string FindOnPath(const char* name) {
  const char* path = getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (!dir.empty() && Executable(dir + "/" + name)) return dir + "/" + name;
    start = end + 1;
  }
  return {};
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A playback device of the kernel, or a sound server aplay reaches through ALSA's
// plug-ins.
bool SoundOutput() {
  glob_t found{};
  const bool device = glob("/dev/snd/pcmC*p", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  if (device) return true;
  if (getenv("PULSE_SERVER")) return true;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && (Exists(std::string(runtime) + "/pulse/native") || Exists(std::string(runtime) + "/pipewire-0")))
    return true;
  return false;
}

// Players started before: collected once they have ended.
std::vector<pid_t>& Players() {
  static auto* players = new std::vector<pid_t>;
  return *players;
}

void CollectEnded() {
  auto& players = Players();
  for (auto it = players.begin(); it != players.end();) {
    int status = 0;
    it = waitpid(*it, &status, WNOHANG) == 0 ? std::next(it) : players.erase(it);
  }
}

}  // namespace

bool PlayWaveWithAplay(const std::string& path) {
  CollectEnded();
  if (!FileExists(path)) return false;
  static const std::string aplay = FindOnPath("aplay");
  if (aplay.empty() || !SoundOutput()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string native = NativePath(path);
  const char* argv[] = {aplay.c_str(), "-q", native.c_str(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, aplay.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  Players().push_back(pid);
  return true;
}

}  // namespace tikora::platform::fltkui
