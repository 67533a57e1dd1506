#include "network/receive_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

#include "core/competition_file.h"
#include "core/log.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/peer_tables.h"
#include "platform/files.h"

namespace tikora {

namespace {

struct JournalState {
  std::mutex lock;
  std::string path;  // empty: no competition file, nothing kept
  int fd = -1;
  std::deque<std::string> pending;  // handed on, not yet applied
};

JournalState& Journal() {
  static JournalState state;
  return state;
}

std::string FileBlock(const std::string& body) {
  return FormatBlockHeader(static_cast<int>(body.size()), 0, false) + body;
}

bool WriteAll(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

void CloseFile(JournalState& j) {
  if (j.fd >= 0) close(j.fd);
  j.fd = -1;
}

}  // namespace

std::string JournalPath(std::string_view competitionPath) { return CompanionFilePath(competitionPath, ".VJO"); }

bool JournalReceivedBlock(const std::string& body, const std::function<void()>& post) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  bool ok = true;
  if (!j.path.empty()) {
    if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ok = j.fd >= 0 && WriteAll(j.fd, FileBlock(body)) && fdatasync(j.fd) == 0;
    if (!ok) AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
    j.pending.push_back(body);
  }
  post();
  return ok;
}

void JournalBlockApplied() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  if (!j.pending.empty()) j.pending.pop_front();
}

int JournalCompetitionOpened(std::string_view competitionPath, const std::function<void(std::string&)>& apply) {
  JournalState& j = Journal();
  std::string data;
  {
    std::lock_guard<std::mutex> guard(j.lock);
    CloseFile(j);
    j.pending.clear();
    j.path = JournalPath(competitionPath);
    if (!platform::ReadWholeFile(j.path, &data)) data.clear();
  }
  BlockStream stream;
  stream.Append(data.data(), data.size());
  BlockHeader header;
  std::string body;
  int applied = 0;
  while (stream.Take(&header, &body) == BlockStream::Next::Block) {
    if (apply)
      apply(body);
    else
      ApplyReceivedBlock(body);
    ++applied;
  }
  if (stream.Pending() > 0) AppendLog("Vastaanottop\xe4iv\xe4kirjan loppu vajaa, ohitettu tavuja:", std::to_string(stream.Pending()).c_str());
  if (applied > 0) {
    AppendLog("Vastaanottop\xe4iv\xe4kirjasta palautettu tapahtumia:", std::to_string(applied).c_str());
  }
  return applied;
}

void JournalCompetitionSaved(std::string_view competitionPath) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  CloseFile(j);
  const std::string old = j.path;
  j.path = JournalPath(competitionPath);
  // Written beside and renamed over, as every file the program saves.
  const std::string temporary = j.path + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (const std::string& body : j.pending) ok = ok && WriteAll(fd, FileBlock(body));
  ok = ok && fdatasync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!ok || rename(temporary.c_str(), j.path.c_str()) != 0) {
    AppendLog("Vastaanottop\xe4iv\xe4kirjan tyhjennys ep\xe4onnistui:", strerror(errno));
    unlink(temporary.c_str());
  }
  if (!old.empty() && old != j.path) unlink(old.c_str());
}

void ResetJournal() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  CloseFile(j);
  j.path.clear();
  j.pending.clear();
}

}  // namespace tikora
