// Another workstation as a process of its own (test_workstation), driven by its line
// protocol: each command gets one reply line. Shared by the network tests and the
// replication benchmark.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/source_tree.h"

namespace tikora::testing {

class WorkstationProcess {
 public:
  // Runs the workstation with its own working folder; its connections leave from
  // 127.0.0.<last>.
  WorkstationProcess(const std::string& folder, int last) { Start({folder, std::to_string(last)}); }
  // The program itself, started as it starts (Tikora.ini of `folder` as its own) with
  // the competition file `competition`.
  WorkstationProcess(const std::string& folder, const std::string& competition) {
    Start({folder, "1", "program", competition});
  }
  // The same, taking the rescued competition the start-up offers after a kill.
  struct Rescue {};
  WorkstationProcess(const std::string& folder, const std::string& competition, Rescue) {
    Start({folder, "1", "program", competition, "rescue"});
  }
  ~WorkstationProcess() {
    if (pid_ > 0 && !killed_) {
      Command("quit");
      if (!Exited(5000)) Kill();
    }
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
  }
  WorkstationProcess(const WorkstationProcess&) = delete;
  WorkstationProcess& operator=(const WorkstationProcess&) = delete;

  bool running() const { return pid_ > 0 && !killed_; }

  // One command and its reply; empty when none came within the bound (a hung test
  // is all this bound guards against).
  // A workstation that did not start, or has gone, gets no command: the write error is
  // told and the reply is empty, for the caller's check to fail with its own message.
  std::string Command(const std::string& line) {
    const std::string text = line + "\n";
    const ssize_t written = in_ < 0 ? -1 : write(in_, text.data(), text.size());
    if (written != static_cast<ssize_t>(text.size())) {
      std::fprintf(stderr, "workstation %d: \"%s\" not written: %s\n", static_cast<int>(pid_), line.c_str(),
                   written < 0 ? std::strerror(errno) : "cut short");
      return "";
    }
    return ReadLine(10000);
  }

  // Repeats `line` until `done` accepts the reply; the last reply.
  std::string CommandUntil(const std::string& line, const std::function<bool(const std::string&)>& done,
                           int boundMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    std::string reply;
    do {
      reply = Command(line);
      if (done(reply)) return reply;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    return reply;
  }

  // Starts its listener; the port it listens on, 0 when it could not.
  uint16_t Listen() {
    const std::string reply = Command("listen");
    if (reply.rfind("port ", 0) != 0) return 0;
    return static_cast<uint16_t>(atoi(reply.c_str() + 5));
  }

  // Stopped as it stands: its sockets still take what comes, nothing is read or applied.
  void Pause() {
    if (pid_ > 0 && !killed_) kill(pid_, SIGSTOP);
  }

  // Killed mid-stream: the system closes its connections.
  void Kill() {
    if (pid_ <= 0 || killed_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    killed_ = true;
  }

 private:
  void Start(const std::vector<std::string>& args) {
    // A write to one that did not start (or has gone) must not end this process with
    // SIGPIPE: the write fails and is told, and the run goes on to its checks.
    static const bool pipeIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeIgnored;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    // Built before the fork: the child of a process with threads (the links) may only
    // call what takes no lock until it execs; an allocation there can wait for ever on a
    // lock another thread held at the fork.
    static const std::string program = ::tikora::test::BuildFile("test_workstation");
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
  }

  std::string ReadLine(int boundMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
      const size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p = {out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  bool Exited(int boundMs) {
    for (int waited = 0; waited < boundMs; waited += 5) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool killed_ = false;
  std::string buffer_;
};

}  // namespace tikora::testing
