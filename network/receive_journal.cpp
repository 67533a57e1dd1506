#include "network/receive_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "core/competition_file.h"
#include "core/log.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/peer_tables.h"
#include "platform/files.h"

namespace tikora {

namespace {

// How many blocks of each sender are remembered for telling a repeat: more than a
// closing sender sends without waiting for answers, fewer than its numbers run through.
constexpr size_t kRememberedPerSender = 4096;

// A journal entry: the sender's address in hex, then ' ' and the block to apply, or '-'
// and the hash of a block only remembered. An entry with ' ' in the header's answer
// mark holds the bare block (a journal written before senders were kept).
constexpr size_t kSenderPrefix = 9;

struct SeenBlock {
  uint64_t hash;
  uint32_t connection;  // 0: before this start of the program
};

struct SenderMemory {
  std::unordered_map<int, SeenBlock> bySequence;
  std::deque<int> order;  // oldest first
};

struct PendingBlock {
  uint32_t from;
  int sequence;
  std::string body;
};

struct JournalState {
  std::mutex lock;
  std::string path;  // empty: no competition file, nothing kept
  int fd = -1;
  std::deque<PendingBlock> pending;  // handed on, not yet applied
  std::unordered_map<uint32_t, SenderMemory> senders;
};

JournalState& Journal() {
  static JournalState state;
  return state;
}

uint64_t BlockHash(std::string_view body) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : body) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Remembers the block; true when the sender sent it on an earlier connection.
bool Remember(JournalState& j, uint32_t from, int sequence, uint64_t hash, uint32_t connection) {
  if (sequence <= 0) return false;
  SenderMemory& m = j.senders[from];
  const auto it = m.bySequence.find(sequence);
  if (it != m.bySequence.end()) {
    if (it->second.hash == hash && it->second.connection != connection) return true;
    it->second = {hash, connection};
    return false;
  }
  m.bySequence.emplace(sequence, SeenBlock{hash, connection});
  m.order.push_back(sequence);
  if (m.order.size() > kRememberedPerSender) {
    m.bySequence.erase(m.order.front());
    m.order.pop_front();
  }
  return false;
}

std::string Entry(uint32_t from, int sequence, char kind, std::string_view text) {
  // A block near the longest leaves no room for its sender: it is kept bare, applied
  // again after a restart as any block, only not told apart when it is sent again.
  if (kSenderPrefix + text.size() > static_cast<size_t>(kMaxBlockBody))
    return FormatBlockHeader(static_cast<int>(text.size()), 0, false) + std::string(text);
  char prefix[kSenderPrefix + 1];
  snprintf(prefix, sizeof prefix, "%08x%c", from, kind);
  return FormatBlockHeader(static_cast<int>(kSenderPrefix + text.size()), sequence, true) + prefix + std::string(text);
}

std::string HashText(uint64_t hash) {
  char text[17];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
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

JournalResult JournalReceivedBlock(const std::string& body, uint32_t from, int sequence, uint32_t connection,
                                   const std::function<void()>& post) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  if (Remember(j, from, sequence, BlockHash(body), connection)) return JournalResult::Repeated;
  bool ok = true;
  if (!j.path.empty()) {
    if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ok = j.fd >= 0 && WriteAll(j.fd, Entry(from, sequence, ' ', body)) && fdatasync(j.fd) == 0;
    if (!ok) AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
    j.pending.push_back({from, sequence, body});
  }
  post();
  return ok ? JournalResult::Kept : JournalResult::NotKept;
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
    if (header.ackWanted) {
      // The sender's entry: remembered, and applied unless it is only remembered.
      const char kind = body.size() >= kSenderPrefix ? body[kSenderPrefix - 1] : '?';
      if (kind != ' ' && kind != '-') continue;
      const uint32_t from = static_cast<uint32_t>(std::strtoul(body.substr(0, 8).c_str(), nullptr, 16));
      const int sequence = std::atoi(std::string(header.sequence, 5).c_str());
      body.erase(0, kSenderPrefix);
      {
        std::lock_guard<std::mutex> guard(j.lock);
        Remember(j, from, sequence,
                 kind == '-' ? std::strtoull(body.c_str(), nullptr, 16) : BlockHash(body), 0);
      }
      if (kind == '-') continue;
    }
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
  // What each sender sent last stays known, so that a block sent again is still told
  // after a save and a restart; then the blocks not yet applied.
  std::string remembered;
  for (const auto& [from, memory] : j.senders)
    for (const int sequence : memory.order)
      remembered += Entry(from, sequence, '-', HashText(memory.bySequence.at(sequence).hash));
  ok = ok && WriteAll(fd, remembered);
  for (const PendingBlock& b : j.pending) ok = ok && WriteAll(fd, Entry(b.from, b.sequence, ' ', b.body));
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
  j.senders.clear();
}

}  // namespace tikora
