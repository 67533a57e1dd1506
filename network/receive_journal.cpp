#include "network/receive_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/record_codec.h"
#include "core/service_hooks.h"
#include "core/log.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "network/change_order.h"

namespace tikora {

namespace {

// How many blocks of each sender are remembered for telling a repeat: more than a
// closing sender sends without waiting for answers, fewer than its numbers run through.
constexpr size_t kRememberedPerSender = 4096;

// A journal entry: the sender's address in hex and a kind, then the block. Kinds:
// '+' a block to apply, '=' the hash of a block only remembered, each after the sender's
// run in hex; ' ' and '-' the same without a run (written before runs were kept). An
// entry with ' ' in the header's answer mark holds the bare block.
// An entry of kind 'W' (no block, no sender) names a run of this workstation under which
// it made changes to the competition: its changes coming back after a restart are its own.
constexpr size_t kSenderPrefix = 9;
constexpr size_t kRunPrefix = 8;
constexpr char kOwnRunKind = 'W';
// An entry of kind 'V' holds lines of which change stands at which stamp (see
// change_order.cpp), those of a change made here, written as it is stamped; an open
// decides the change again from its block instead.
constexpr char kChangeOrderKind = 'V';
// An entry of kind 'U' holds the same lines, all of them, as they stood at a save. The
// file of standing stamps beside the competition file (".VOI") holds them too: read
// with the competition, it stands for these, which an older journal does not have.
constexpr char kStandingOrderKind = 'U';
constexpr size_t kChangeOrderEntryText = 8000;
// Runs remembered as this workstation's: far more starts than a race day has.
constexpr size_t kRememberedOwnRuns = 64;
// An entry of kind '*' holds a change applied before the last save, kept (not applied
// again) so that a peer lacking it gets it from here when they connect; '+' entries of a
// change (its origin's run in the sender's place) serve so too. The latest this many.
constexpr char kKeptKind = '*';
constexpr size_t kKeptForCatchUp = 10000;
// A copy of the competition saved elsewhere while this journal goes on (the interim
// save, the emergency save) is marked in it by entries of kind 'I': the copy's mark on
// the first line, then the blocks handed on or kept aside and not applied then, which the
// copy lacks, one "<sender> <run> <number>" a line (as many entries as they need). The
// copy's own journal file holds one entry of kind 'R' instead: the journal it was taken
// from and the mark. Opened, the copy reads that journal: the changes before the mark
// are in the copy, those after it (and those listed) are applied again.
constexpr char kCopyMarkKind = 'I';
constexpr char kCopyPlaceKind = 'R';
// An entry of kind 'T' ties the journal to the competition file it follows: the check
// line of the file of standing stamps ("tiedosto <hash> <length>" of the class and
// competitor records). The save that starts the journal again writes it first; a save of
// the file appends the coming file's before the file replaces the old one, so that a
// kill between the two leaves a journal that still belongs; an open appends it to a
// journal without one. A copy's journal file holds its copy's after the 'R' entry. Beside
// a competition file that none of them is of (another competition's journal, a file
// copied over this one), the journal is not read: it is kept aside and told, and the
// competition opens without a journal. A journal without any (an older program's) is read
// as before; an older program passes over them as over any entry it does not know.
constexpr char kSavedRecordsKind = 'T';

// The line after the tag of the file of standing stamps (and the text of the journal's
// tie) that ties the file to the competition file saved with it: a
// hash of the class and competitor records as that save wrote them, and their length.
// The header is left out (its count and the code an open fills in): the stamps are of
// the records. A file without the line (an older program's) is read as before; an older
// program passes over the line, as it does any it does not know.
constexpr std::string_view kSavedRecordsWord = "tiedosto ";

struct RecordsHash {
  uint64_t hash = 1469598103934665603ull;
  uint64_t length = 0;
  void Add(const uint8_t* bytes, size_t size) {
    for (size_t k = 0; k < size; ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
    length += size;
  }
  std::string Line() const {
    char text[64];
    snprintf(text, sizeof text, "%.*s%016llx %llu", static_cast<int>(kSavedRecordsWord.size()),
             kSavedRecordsWord.data(), static_cast<unsigned long long>(hash), static_cast<unsigned long long>(length));
    return text;
  }
};

// The records as the save writes them from the tables: the classes after the header,
// then each competitor of a class that is there.
std::string SavedRecordsLine() {
  RecordsHash h;
  const int classes = Event().ClassCount();
  uint8_t bytes[kCompetitorSize > kClassRecordSize ? kCompetitorSize : kClassRecordSize];
  for (int cls = 1; cls <= classes; ++cls) {
    EncodeClassRecord(ClassAt(cls), bytes);
    h.Add(bytes, kClassRecordSize);
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1 || c.classIndex > classes) continue;
    EncodeCompetitor(c, bytes);
    h.Add(bytes, kCompetitorSize);
  }
  return h.Line();
}

// The same of the competition file as it lies on the disk; empty for a file of another
// version, or none. An open asks it for the file of standing stamps, the journal's check
// and the journal's tie, a save for the tie: the file is read once while it stays the
// same file (its inode, size and time of change).
std::string FileRecordsLine(std::string_view competitionPath) {
  static std::mutex lock;
  static std::string lastPath, lastLine;
  static struct stat lastStat {};
  const std::string native = platform::NativePath(competitionPath);
  struct stat now {};
  const bool known = stat(native.c_str(), &now) == 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (known && native == lastPath && now.st_ino == lastStat.st_ino && now.st_dev == lastStat.st_dev &&
        now.st_size == lastStat.st_size && now.st_mtim.tv_sec == lastStat.st_mtim.tv_sec &&
        now.st_mtim.tv_nsec == lastStat.st_mtim.tv_nsec && now.st_ctim.tv_sec == lastStat.st_ctim.tv_sec &&
        now.st_ctim.tv_nsec == lastStat.st_ctim.tv_nsec)
      return lastLine;
  }
  std::string file;
  const size_t header = static_cast<size_t>(kVersionTagSize + kClassRecordSize);
  std::string line;
  if (platform::ReadWholeFile(native, &file) && file.size() >= header &&
      file.compare(0, kVersionTagSize, kCompetitionFileTag, kVersionTagSize) == 0) {
    RecordsHash h;
    h.Add(reinterpret_cast<const uint8_t*>(file.data()) + header, file.size() - header);
    line = h.Line();
  }
  std::lock_guard<std::mutex> guard(lock);
  lastPath = known ? native : std::string();
  lastStat = now;
  lastLine = line;
  return line;
}

struct SeenBlock {
  uint64_t hash;
  uint32_t connection;  // 0: before this start of the program
  BlockDone done;       // while the block waits to be applied
};

struct SenderMemory {
  std::unordered_map<uint64_t, SeenBlock> byKey;  // run << 32 | sequence
  std::deque<uint64_t> order;                     // oldest first
};

struct PendingBlock {
  uint32_t from;
  uint32_t run;
  int sequence;
  std::string body;
  BlockDone done;
  std::function<void()> post;  // while it waits for the open
  uint32_t origin = 0;         // the run where the change was made, when told
  uint32_t address = 0;        // of the workstation it came from; 0 read back or made here
};

// A change that a peer lacking it gets from here: its origin's run and number there.
struct KeptChange {
  uint32_t run;
  int number;
  std::string body;  // with its stamp mark
};

struct JournalState {
  std::mutex lock;
  std::string path;  // empty: no competition file, nothing kept
  int fd = -1;
  bool open = true;                  // blocks may be applied
  std::deque<PendingBlock> waiting;  // came before the competition was open
  std::deque<PendingBlock> pending;  // handed on, not yet applied
  std::deque<PendingBlock> held;     // did not fit the competition
  std::unordered_map<uint32_t, SenderMemory> senders;
  std::deque<uint32_t> ownRuns;  // earlier runs of this workstation, oldest first
  std::vector<ReplayedBlock> replayed;  // read back at the last open
  // Of each workstation of origin, the highest number of its changes held here.
  std::unordered_map<uint32_t, uint32_t> holds;
  std::vector<uint32_t> holdOrder;  // the runs in the order first held
  std::deque<KeptChange> kept;      // oldest first
  std::unordered_map<uint64_t, uint64_t> keptKeys;  // to the hash of the body
  platform::StopSignal openSignal;  // raised while blocks may be applied
  // The competition file whose standing stamps were read with it (its ".VOI").
  std::string stampsReadFor;
  uint32_t copiesMarked = 0;
};

JournalState& Journal() {
  static JournalState* state = [] {
    auto* j = new JournalState;
    j->openSignal.Raise();
    return j;
  }();
  return *state;
}

uint64_t BlockHash(std::string_view body) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : body) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t Key(uint32_t run, int sequence) { return static_cast<uint64_t>(run) << 32 | static_cast<uint32_t>(sequence); }

// Remembers the block; the block it repeats when the sender sent it on an earlier
// connection (nullptr otherwise). A block without a run is never remembered.
SeenBlock* Remember(JournalState& j, uint32_t from, uint32_t run, int sequence, uint64_t hash, uint32_t connection,
                    const BlockDone& done) {
  if (run == 0) return nullptr;
  SenderMemory& m = j.senders[from];
  const uint64_t key = Key(run, sequence);
  const auto it = m.byKey.find(key);
  if (it != m.byKey.end()) {
    // A change known by where it was made (its run in the sender's place) is the same
    // change whichever way and connection it comes: a peer's catch-up and its outbox may
    // both carry it.
    if (it->second.hash == hash && (it->second.connection != connection || from == run)) return &it->second;
    it->second = {hash, connection, done};
    return nullptr;
  }
  m.byKey.emplace(key, SeenBlock{hash, connection, done});
  m.order.push_back(key);
  if (m.order.size() > kRememberedPerSender) {
    m.byKey.erase(m.order.front());
    m.order.pop_front();
  }
  return nullptr;
}

std::string Entry(uint32_t from, uint32_t run, int sequence, bool remembered, std::string_view text) {
  // A block near the longest leaves no room for its sender: it is kept bare, applied
  // again after a restart as any block, only not told apart when it is sent again.
  const size_t prefix = kSenderPrefix + (run ? kRunPrefix : 0);
  if (prefix + text.size() > static_cast<size_t>(kMaxBlockBody))
    return FormatBlockHeader(static_cast<int>(text.size()), 0, false) + std::string(text);
  char head[kSenderPrefix + kRunPrefix + 1];
  if (run)
    snprintf(head, sizeof head, "%08x%c%08x", from, remembered ? '=' : '+', run);
  else
    snprintf(head, sizeof head, "%08x%c", from, remembered ? '-' : ' ');
  return FormatBlockHeader(static_cast<int>(prefix + text.size()), sequence, true) + head + std::string(text);
}

std::string KeptEntry(const KeptChange& c) {
  if (kSenderPrefix + kRunPrefix + c.body.size() > static_cast<size_t>(kMaxBlockBody)) return {};
  char head[kSenderPrefix + kRunPrefix + 1];
  snprintf(head, sizeof head, "%08x%c%08x", c.run, kKeptKind, c.run);
  return FormatBlockHeader(static_cast<int>(kSenderPrefix + kRunPrefix + c.body.size()), c.number, true) + head + c.body;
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

// A connection that takes several blocks in one read writes them without waiting for the
// disk, and syncs them once before any is answered (JournalSync). Whether this thread
// does; whether the file holds blocks written so and not yet synced (under the lock).
thread_local bool deferSync = false;
bool unsynced = false;

bool SyncFile(JournalState& j) {
  if (!unsynced || j.fd < 0) return true;
  unsynced = false;
  return fdatasync(j.fd) == 0;
}

void CloseFile(JournalState& j) {
  if (!SyncFile(j)) AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
  if (j.fd >= 0) close(j.fd);
  j.fd = -1;
}

// What the journal remembers of the competition it follows (blocks kept aside, changes
// kept for the peers, what is held, its own runs, blocks replayed), forgotten when it
// follows another; the memory of blocks sent twice and the blocks on their way stay.
void ForgetCompetitionMemory(JournalState& j) {
  j.held.clear();
  j.ownRuns.clear();
  j.replayed.clear();
  j.holds.clear();
  j.holdOrder.clear();
  j.kept.clear();
  j.keptKeys.clear();
}

// On the disk before it is applied; true when written (or when there is no file).
bool WriteBlock(JournalState& j, const PendingBlock& b) {
  if (j.path.empty()) return true;
  if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool ok = j.fd >= 0 && WriteAll(j.fd, Entry(b.from, b.run, b.sequence, false, b.body));
  if (ok) unsynced = true;
  if (ok && !deferSync) ok = SyncFile(j);
  if (!ok) AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
  return ok;
}

// The block was applied: its answer may go, and a repeat of it waits no more. A block
// read back from the journal has no signal of its own; a repeat that came meanwhile
// waits on the one the sender's block was remembered with.
void Finish(JournalState& j, PendingBlock& b) {
  if (b.done) b.done->Raise();
  if (b.run == 0) return;
  const auto sender = j.senders.find(b.from);
  if (sender == j.senders.end()) return;
  const auto seen = sender->second.byKey.find(Key(b.run, b.sequence));
  if (seen == sender->second.byKey.end() || !seen->second.done) return;
  if (b.done && seen->second.done != b.done) return;
  seen->second.done->Raise();
  seen->second.done.reset();
}

bool IsOwnRun(const JournalState& j, uint32_t run) {
  return run != 0 && (run == WorkstationRun() || std::find(j.ownRuns.begin(), j.ownRuns.end(), run) != j.ownRuns.end());
}

void RememberOwnRun(JournalState& j, uint32_t run) {
  if (run == 0 || std::find(j.ownRuns.begin(), j.ownRuns.end(), run) != j.ownRuns.end()) return;
  j.ownRuns.push_back(run);
  if (j.ownRuns.size() > kRememberedOwnRuns) j.ownRuns.pop_front();
}

// A change known by its origin (its run in the sender's place) is held here from now.
void Hold(JournalState& j, uint32_t from, uint32_t run, int number) {
  if (run == 0 || from != run || number <= 0) return;
  auto [at, first] = j.holds.emplace(run, static_cast<uint32_t>(number));
  if (first) j.holdOrder.push_back(run);
  else if (at->second < static_cast<uint32_t>(number)) at->second = static_cast<uint32_t>(number);
}

bool Holds(const JournalState& j, uint32_t run, int number) {
  const auto at = j.holds.find(run);
  return at != j.holds.end() && number > 0 && static_cast<uint32_t>(number) <= at->second;
}

// A test message or a clock time is no change of the competition: given again later it
// would show an old message or set an old time.
bool OfTheMoment(std::string_view body) { return !body.empty() && (body[0] == '!' || body[0] == '@'); }

// Held, and kept for the peers that lack it.
void Keep(JournalState& j, uint32_t from, uint32_t run, int number, const std::string& body) {
  Hold(j, from, run, number);
  if (run == 0 || from != run || number <= 0 || OfTheMoment(body)) return;
  if (!j.keptKeys.emplace(Key(run, number), BlockHash(body)).second) return;
  j.kept.push_back({run, number, body});
  if (j.kept.size() > kKeptForCatchUp) {
    j.keptKeys.erase(Key(j.kept.front().run, j.kept.front().number));
    j.kept.pop_front();
  }
}

// A change known by its origin and kept here for the catch-up, come again: the same
// change, whatever the memory of blocks still tells. A catch-up may send more changes
// than that memory holds of one origin, and the peer's outbox then sends the same ones.
// `done` is set to the signal of the change when it still waits to be applied.
bool KeptAlready(const JournalState& j, uint32_t from, uint32_t run, int number, uint64_t hash, BlockDone* done) {
  if (run == 0 || from != run) return false;
  const auto kept = j.keptKeys.find(Key(run, number));
  if (kept == j.keptKeys.end() || kept->second != hash) return false;
  if (done) {
    done->reset();
    for (const PendingBlock& b : j.pending)
      if (b.from == from && b.run == run && b.sequence == number) *done = b.done;
  }
  return true;
}

void SetOpen(JournalState& j, bool open) {
  j.open = open;
  if (open)
    j.openSignal.Raise();
  else
    j.openSignal.Clear();
}

std::string OwnRunEntry(uint32_t run) {
  char text[kSenderPrefix + kRunPrefix + 1];
  snprintf(text, sizeof text, "%08x%c%08x", 0u, kOwnRunKind, run);
  return FormatBlockHeader(static_cast<int>(kSenderPrefix + kRunPrefix), 0, true) + text;
}

// An entry of this journal's own (no sender) of `kind`.
std::string KindEntry(char kind, std::string_view text) {
  char head[kSenderPrefix + 1];
  snprintf(head, sizeof head, "%08x%c", 0u, kind);
  return FormatBlockHeader(static_cast<int>(kSenderPrefix + text.size()), 0, true) + head + std::string(text);
}

// The lines as entries of their own, none longer than a block may be.
std::string ChangeOrderEntries(std::string_view lines, char kind = kChangeOrderKind) {
  std::string out;
  while (!lines.empty()) {
    size_t take = std::min(lines.size(), kChangeOrderEntryText);
    if (take < lines.size()) {
      const size_t end = lines.rfind('\n', take - 1);
      if (end != std::string_view::npos) take = end + 1;
    }
    out += KindEntry(kind, lines.substr(0, take));
    lines.remove_prefix(take);
  }
  return out;
}

// Hands on the blocks that waited for the open, in the order they came; one made here
// is answered and dropped. Under the lock.
void HandOnWaiting(JournalState& j) {
  SetOpen(j, true);
  while (!j.waiting.empty()) {
    PendingBlock b = std::move(j.waiting.front());
    j.waiting.pop_front();
    if (IsOwnRun(j, b.origin) && Holds(j, b.origin, b.sequence)) {
      if (b.done) b.done->Raise();
      continue;
    }
    WriteBlock(j, b);
    Keep(j, b.from, b.run, b.sequence, b.body);
    const std::function<void()> post = std::move(b.post);
    b.post = nullptr;
    j.pending.push_back(std::move(b));
    if (post) post();
  }
}

// Named by the address it came from and, for a change that tells it, the workstation
// where it was made (the journal keys such a block by that run, not by an address).
void LogHeld(const PendingBlock& b) {
  std::string who = b.address != 0 ? platform::FormatIPv4(b.address) : std::string("?");
  if (b.origin != 0) {
    char run[40];
    snprintf(run, sizeof run, " (tehty ty\xf6" "asemassa %08X)", b.origin);
    who += run;
  } else if (b.address == 0) {
    who = platform::FormatIPv4(b.from);
  }
  AppendLog("Vastaanotettu tapahtuma ei sovi kilpailuun, s\xe4ilytetty:",
            (who + " " + b.body.substr(0, strnlen(b.body.data(), b.body.size())).substr(0, 60)).c_str());
}

// A block's name in a copy's mark: its sender, run and number as its entry keeps them.
std::string CopyKey(uint32_t from, uint32_t run, int sequence) {
  int wrapped = sequence % 100000;
  if (wrapped < 0) wrapped += 100000;
  char key[40];
  snprintf(key, sizeof key, "%08x %08x %d", from, run, wrapped);
  return key;
}

// The entries of a copy's mark: the mark, then the blocks not applied then.
std::string CopyMarkEntries(const std::string& mark, const std::vector<std::string>& notApplied) {
  const size_t room = static_cast<size_t>(kMaxBlockBody) - kSenderPrefix;
  std::string out, text = mark + "\n";
  for (const std::string& key : notApplied) {
    if (text.size() + key.size() + 1 > room) {
      out += KindEntry(kCopyMarkKind, text);
      text = mark + "\n";
    }
    text += key + "\n";
  }
  return out + KindEntry(kCopyMarkKind, text);
}

// The first entry of `data` when it is of `kind`: its text.
bool FirstEntryOf(const std::string& data, char kind, std::string* text) {
  BlockStream stream;
  stream.Append(data.data(), data.size());
  BlockHeader header;
  std::string body;
  if (stream.Take(&header, &body) != BlockStream::Next::Block || !header.ackWanted || body.size() < kSenderPrefix ||
      body[kSenderPrefix - 1] != kind)
    return false;
  *text = body.substr(kSenderPrefix);
  return true;
}

// Whether `journal` holds the copy's `mark`; the blocks it lists as not applied then.
bool FindCopyMark(const std::string& journal, const std::string& mark, std::vector<std::string>* notApplied) {
  BlockStream stream;
  stream.Append(journal.data(), journal.size());
  BlockHeader header;
  std::string body;
  bool found = false;
  while (stream.Take(&header, &body) == BlockStream::Next::Block) {
    if (!header.ackWanted || body.size() < kSenderPrefix || body[kSenderPrefix - 1] != kCopyMarkKind) continue;
    std::string_view text = std::string_view(body).substr(kSenderPrefix);
    const size_t end = text.find('\n');
    if (text.substr(0, end) != mark) continue;
    found = true;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!text.empty()) {
      const size_t line = text.find('\n');
      notApplied->emplace_back(text.substr(0, line));
      text.remove_prefix(line == std::string_view::npos ? text.size() : line + 1);
    }
  }
  return found;
}

// The ties of a journal file (its entries of kind 'T'); `entries` the entries it holds
// that an open would take into the competition: all but the ties, the runs of this
// workstation and the marks of copies, which alone change nothing in it.
std::vector<std::string> TiesOf(const std::string& data, size_t* entries = nullptr) {
  BlockStream stream;
  stream.Append(data.data(), data.size());
  BlockHeader header;
  std::string body;
  std::vector<std::string> ties;
  size_t count = 0;
  while (stream.Take(&header, &body) == BlockStream::Next::Block) {
    const char kind = header.ackWanted && body.size() >= kSenderPrefix ? body[kSenderPrefix - 1] : '?';
    if (kind == kSavedRecordsKind)
      ties.push_back(body.substr(kSenderPrefix));
    else if (kind != kOwnRunKind && kind != kCopyMarkKind)
      ++count;
  }
  if (entries) *entries = count;
  return ties;
}

// Whether the journal file `data` belongs beside the competition file: one of its ties is
// of the file (`tied` then set), or it has none (an older program's journal).
bool BelongsTo(const std::string& data, std::string_view competitionPath, bool* tied = nullptr) {
  if (tied) *tied = false;
  const std::vector<std::string> ties = TiesOf(data);
  if (ties.empty()) return true;
  const std::string line = FileRecordsLine(competitionPath);
  if (line.empty() || std::find(ties.begin(), ties.end(), line) == ties.end()) return false;
  if (tied) *tied = true;
  return true;
}

// A journal not of its competition file, moved out of the way so that a new journal
// begins in its place and nothing of it is lost: under the name an open keeps a refused
// file aside by ("<journal>.vioittunut", then "...2" and on), or over the copy the open
// made there already (the same bytes). The name; empty when it could not be moved.
std::string SetJournalAside(const std::string& path, const std::string& data) {
  for (int n = 1; n < 100; ++n) {
    const std::string aside = path + ".vioittunut" + (n == 1 ? std::string() : std::to_string(n));
    std::string there;
    if (platform::FileExists(aside) && !(platform::ReadWholeFile(aside, &there) && there == data)) continue;
    return rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return {};
}

}  // namespace

std::string JournalPath(std::string_view competitionPath) { return CompanionFilePath(competitionPath, ".VJO"); }

JournalResult JournalReceivedBlock(const std::string& body, uint32_t from, int sequence, uint32_t connection,
                                   const std::function<void()>& post, uint32_t run, BlockDone* done,
                                   uint32_t origin, uint32_t address) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  // A change made here and held here come back: an older state of it would overwrite
  // what this workstation holds now. One it no longer holds (made before a kill or a
  // rescue) is taken back as any peer's.
  if (j.open && IsOwnRun(j, origin) && Holds(j, origin, sequence)) return JournalResult::Own;
  const uint64_t hash = BlockHash(body);
  if (KeptAlready(j, from, run, sequence, hash, done)) return JournalResult::Repeated;
  BlockDone signal = done ? std::make_shared<platform::StopSignal>() : nullptr;
  if (const SeenBlock* original = Remember(j, from, run, sequence, hash, connection, signal)) {
    if (done) *done = original->done;
    return JournalResult::Repeated;
  }
  if (done) *done = signal;
  PendingBlock b{from, run, sequence, body, signal, nullptr, origin, address};
  if (!j.open) {
    b.post = post;
    j.waiting.push_back(std::move(b));
    return JournalResult::Waiting;
  }
  const bool ok = WriteBlock(j, b);
  Keep(j, from, run, sequence, body);
  j.pending.push_back(std::move(b));
  post();
  return ok ? JournalResult::Kept : JournalResult::NotKept;
}

void JournalBlockApplied(bool applied) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  if (j.pending.empty()) return;
  PendingBlock b = std::move(j.pending.front());
  j.pending.pop_front();
  if (applied) {
    Finish(j, b);
    return;
  }
  // Kept aside here, in the journal, and answered: the blocks the sender has after it go
  // on, and this one is tried again when the competition changes.
  LogHeld(b);
  if (b.done) b.done->Raise();
  j.held.push_back(std::move(b));
}

int RetryHeldBlocks(const std::function<bool(std::string&)>& apply) {
  JournalState& j = Journal();
  std::deque<PendingBlock> tried;
  {
    std::lock_guard<std::mutex> guard(j.lock);
    tried.swap(j.held);
  }
  int applied = 0;
  std::deque<PendingBlock> still;
  for (PendingBlock& b : tried) {
    std::string body = b.body;
    if (!apply(body)) {
      still.push_back(std::move(b));
      continue;
    }
    ++applied;
    std::lock_guard<std::mutex> guard(j.lock);
    Finish(j, b);
  }
  std::lock_guard<std::mutex> guard(j.lock);
  // Kept in the order they came, before any held while these were tried.
  for (PendingBlock& b : j.held) still.push_back(std::move(b));
  j.held.swap(still);
  return applied;
}

size_t HeldBlockCount() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  return j.held.size();
}

void HoldReceivedBlocks() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  SetOpen(j, false);
}

void ReleaseReceivedBlocks() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  HandOnWaiting(j);
}

bool ReceivedBlocksHeld() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  return !j.open;
}

int JournalCompetitionOpened(std::string_view competitionPath, const std::function<void(std::string&)>& apply) {
  JournalState& j = Journal();
  std::string data;
  std::deque<PendingBlock> carried;
  std::string copyMark;
  std::unordered_set<std::string> notInCopy;
  // What stood in the last competition goes; this one's file of standing stamps, read
  // with it, or else its journal tells what stands in it.
  bool stampsRead = false;
  {
    std::lock_guard<std::mutex> guard(j.lock);
    stampsRead = !j.stampsReadFor.empty() && j.stampsReadFor == competitionPath;
    j.stampsReadFor.clear();
  }
  if (!stampsRead) ResetChangeOrder();
  // The file's tie, read before the lock: a journal tied to no file is tied to it.
  const std::string tie = FileRecordsLine(competitionPath);
  const std::string own = JournalPath(competitionPath);
  bool tied = false;    // the journal beside the file holds the file's tie
  bool foreign = false;  // it is of another file and could not be moved aside
  {
    std::lock_guard<std::mutex> guard(j.lock);
    CloseFile(j);
    // Kept from a competition without a file: tried on this one. Those of a file stay
    // in its journal for its next open.
    if (j.path.empty()) carried = std::move(j.held);
    ForgetCompetitionMemory(j);
    j.path = own;
    if (!platform::ReadWholeFile(j.path, &data)) data.clear();
    // Another competition file's journal (this file copied over that one's, or saved
    // where that one's lay): its changes are not this competition's. It is kept aside,
    // told (the open's box has told it too), and this competition opens without one.
    if (!data.empty() && !BelongsTo(data, competitionPath, &tied)) {
      const std::string aside = SetJournalAside(j.path, data);
      foreign = aside.empty();
      AppendLog("Vastaanottop\xe4iv\xe4kirja on toisen kilpailutiedoston, sit\xe4 ei k\xe4ytet\xe4:",
                (j.path + (foreign ? std::string(" (ei voitu siirt\xe4\xe4 sivuun)") : " -> " + aside)).c_str());
      data.clear();
    }
    // A copy saved elsewhere (the interim save, the emergency save) goes on in the journal
    // it was taken from, from its mark, while that journal still holds the mark (a save
    // of the competition since starts that journal again: the copy is then older than
    // the file, and only the copy is opened).
    std::string place;
    if (FirstEntryOf(data, kCopyPlaceKind, &place)) {
      const size_t end = place.find('\n');
      const std::string journal = place.substr(0, end);
      const std::string mark = end == std::string::npos ? std::string() : place.substr(end + 1);
      std::string taken;
      std::vector<std::string> listed;
      if (!mark.empty() && journal != j.path && platform::ReadWholeFile(journal, &taken) &&
          FindCopyMark(taken, mark, &listed)) {
        j.path = journal;
        data = std::move(taken);
        copyMark = mark;
        notInCopy.insert(listed.begin(), listed.end());
      }
    }
  }
  // Before the copy's mark, what the journal holds is in the copy: known and kept for the
  // peers, but applied again only where the mark lists it as not applied then.
  bool inCopy = !copyMark.empty();
  BlockStream stream;
  stream.Append(data.data(), data.size());
  BlockHeader header;
  std::string body;
  int applied = 0;
  // Applies one block again; one that does not fit stays kept.
  auto again = [&](PendingBlock& b) {
    const int before = EventApply().unapplied;
    if (apply)
      apply(b.body);
    else
      ApplyReceivedInOrder(b.body);
    ++applied;
    std::lock_guard<std::mutex> guard(j.lock);
    if (EventApply().unapplied == before) {
      Finish(j, b);
      return;
    }
    j.held.push_back(std::move(b));
  };
  while (stream.Take(&header, &body) == BlockStream::Next::Block) {
    PendingBlock b{0, 0, 0, {}, nullptr, nullptr};
    if (header.ackWanted) {
      // The sender's entry: remembered, and applied unless it is only remembered.
      const char kind = body.size() >= kSenderPrefix ? body[kSenderPrefix - 1] : '?';
      // What a change made here since the save left standing is not read ahead of it:
      // its block, journalled right after its lines, is decided again in its turn, as a
      // received one is, against what the tables hold then. So whatever else it did is
      // done again too (the new entrant it gave a held bib sends the one holding it to his
      // clash bib); its lines read first would say it stood already, over tables that lack
      // what it moved, and his later changes would wait for him for good.
      if (kind == kChangeOrderKind) continue;
      if (kind == kStandingOrderKind && !stampsRead) {
        LoadChangeOrderLines(std::string_view(body).substr(kSenderPrefix));
        continue;
      }
      if (kind == kStandingOrderKind || kind == kCopyPlaceKind) continue;
      if (kind == kCopyMarkKind) {
        if (inCopy && std::string_view(body).substr(kSenderPrefix).substr(0, copyMark.size() + 1) == copyMark + "\n")
          inCopy = false;
        continue;
      }
      if (kind == kOwnRunKind) {
        if (body.size() >= kSenderPrefix + kRunPrefix) {
          std::lock_guard<std::mutex> guard(j.lock);
          RememberOwnRun(j, static_cast<uint32_t>(std::strtoul(body.substr(kSenderPrefix, kRunPrefix).c_str(), nullptr, 16)));
        }
        continue;
      }
      const bool withRun = kind == '+' || kind == '=' || kind == kKeptKind;
      if (!withRun && kind != ' ' && kind != '-') continue;
      b.from = static_cast<uint32_t>(std::strtoul(body.substr(0, 8).c_str(), nullptr, 16));
      b.sequence = std::atoi(std::string(header.sequence, 5).c_str());
      size_t prefix = kSenderPrefix;
      if (withRun && body.size() >= kSenderPrefix + kRunPrefix) {
        b.run = static_cast<uint32_t>(std::strtoul(body.substr(kSenderPrefix, kRunPrefix).c_str(), nullptr, 16));
        prefix += kRunPrefix;
      }
      body.erase(0, prefix);
      const bool remembered = kind == '-' || kind == '=';
      {
        std::lock_guard<std::mutex> guard(j.lock);
        Remember(j, b.from, b.run, b.sequence, remembered ? std::strtoull(body.c_str(), nullptr, 16) : BlockHash(body), 0,
                 nullptr);
        if (remembered)
          Hold(j, b.from, b.run, b.sequence);
        else
          Keep(j, b.from, b.run, b.sequence, body);
      }
      if (remembered || kind == kKeptKind) continue;
      if (inCopy && !notInCopy.count(CopyKey(b.from, b.run, b.sequence))) continue;
      std::lock_guard<std::mutex> guard(j.lock);
      j.replayed.push_back({b.from, b.run, b.sequence, body});
    } else if (inCopy) {
      // Kept bare, it names no block: taken as in the copy.
      continue;
    }
    b.body = std::move(body);
    again(b);
  }
  if (stream.Pending() > 0) AppendLog("Vastaanottop\xe4iv\xe4kirjan loppu vajaa, ohitettu tavuja:", std::to_string(stream.Pending()).c_str());
  for (PendingBlock& b : carried) {
    {
      std::lock_guard<std::mutex> guard(j.lock);
      WriteBlock(j, b);
      Keep(j, b.from, b.run, b.sequence, b.body);
    }
    again(b);
  }
  // One that waited for a block journalled after it (a change of a new entrant come before
  // his creation) is tried again, as it was when that block came, until none fits more.
  for (size_t before = 0;;) {
    std::deque<PendingBlock> waited;
    {
      std::lock_guard<std::mutex> guard(j.lock);
      if (j.held.empty() || j.held.size() == before) break;
      before = j.held.size();
      waited.swap(j.held);
    }
    // Told when it first waited, not again.
    EventApplyHooks& hooks = EventApply();
    const bool quiet = hooks.quiet;
    hooks.quiet = true;
    for (PendingBlock& b : waited) {
      again(b);
      --applied;  // counted once, when first applied
    }
    hooks.quiet = quiet;
  }
  if (applied > 0) {
    AppendLog("Vastaanottop\xe4iv\xe4kirjasta palautettu tapahtumia:", std::to_string(applied).c_str());
  }
  std::lock_guard<std::mutex> guard(j.lock);
  // The competition's own journal (not the one a copy goes on in) follows this file from
  // now; one that could not be moved aside is left untied, refused again at the next open.
  if (j.path == own && !tied && !foreign && !tie.empty()) {
    if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (j.fd < 0 || !WriteAll(j.fd, KindEntry(kSavedRecordsKind, tie)))
      AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
  }
  // This run makes changes to this competition from now: on the disk before any goes out.
  if (std::find(j.ownRuns.begin(), j.ownRuns.end(), WorkstationRun()) == j.ownRuns.end()) {
    RememberOwnRun(j, WorkstationRun());
    if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (j.fd < 0 || !WriteAll(j.fd, OwnRunEntry(WorkstationRun())) || fdatasync(j.fd) != 0)
      AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
  }
  // Handed on and not yet applied: they belong to this competition now.
  for (const PendingBlock& b : j.pending) WriteBlock(j, b);
  HandOnWaiting(j);
  return applied;
}

std::vector<ReplayedBlock> TakeReplayedBlocks() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  std::vector<ReplayedBlock> out;
  out.swap(j.replayed);
  return out;
}

void JournalCompetitionSaved(std::string_view competitionPath) {
  // Taken before the journal's lock: the order's own lock is never taken under it.
  const std::string order = ChangeOrderEntries(ChangeOrderLines(), kStandingOrderKind);
  // The file this journal follows from now; read before the lock, as the disk is slow.
  const std::string tie = FileRecordsLine(competitionPath);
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
  // after a save and a restart; then the blocks kept as not fitting and those not yet
  // applied.
  RememberOwnRun(j, WorkstationRun());
  std::string remembered;
  for (const uint32_t run : j.ownRuns) remembered += OwnRunEntry(run);
  for (const auto& [from, memory] : j.senders)
    for (const uint64_t key : memory.order)
      remembered += Entry(from, static_cast<uint32_t>(key >> 32), static_cast<int>(key & 0xFFFFFFFFu), true,
                          HashText(memory.byKey.at(key).hash));
  if (!tie.empty()) remembered.insert(0, KindEntry(kSavedRecordsKind, tie));
  ok = ok && WriteAll(fd, remembered) && WriteAll(fd, order);
  // The changes kept for the peers, except those written below to be applied again.
  std::unordered_map<uint64_t, bool> again;
  for (const auto* list : {&j.held, &j.pending})
    for (const PendingBlock& b : *list)
      if (b.run != 0 && b.from == b.run) again.emplace(Key(b.run, b.sequence), true);
  std::string kept;
  for (const KeptChange& c : j.kept)
    if (!again.count(Key(c.run, c.number))) kept += KeptEntry(c);
  ok = ok && WriteAll(fd, kept);
  for (const PendingBlock& b : j.held) ok = ok && WriteAll(fd, Entry(b.from, b.run, b.sequence, false, b.body));
  for (const PendingBlock& b : j.pending) ok = ok && WriteAll(fd, Entry(b.from, b.run, b.sequence, false, b.body));
  ok = ok && fdatasync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!ok || rename(temporary.c_str(), j.path.c_str()) != 0) {
    AppendLog("Vastaanottop\xe4iv\xe4kirjan tyhjennys ep\xe4onnistui:", strerror(errno));
    unlink(temporary.c_str());
  }
  if (!old.empty() && old != j.path) unlink(old.c_str());
  // A competition saved is open: blocks that waited for it are applied to it.
  HandOnWaiting(j);
}

void JournalChangeOrder(std::string_view lines) {
  if (lines.empty()) return;
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  if (j.path.empty()) return;
  if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (j.fd < 0 || !WriteAll(j.fd, ChangeOrderEntries(lines)))
    AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
}

void ResetJournal() {
  ResetChangeOrder();
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  CloseFile(j);
  j.path.clear();
  for (auto* list : {&j.waiting, &j.pending})
    for (PendingBlock& b : *list)
      if (b.done) b.done->Raise();
  j.waiting.clear();
  j.pending.clear();
  j.held.clear();
  j.senders.clear();
  j.ownRuns.clear();
  j.holds.clear();
  j.holdOrder.clear();
  j.kept.clear();
  j.keptKeys.clear();
  j.stampsReadFor.clear();
  SetOpen(j, true);
}

namespace {
int keptThroughClearing = 0;
}  // namespace

JournalKeptThroughClearing::JournalKeptThroughClearing() { ++keptThroughClearing; }
JournalKeptThroughClearing::~JournalKeptThroughClearing() { --keptThroughClearing; }

void JournalCompetitionCleared() {
  if (keptThroughClearing > 0) return;
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  if (j.path.empty()) return;
  // The file's journal holds all of this already (each entry was written as it came):
  // it is left as it stands, and nothing more of what comes is written there.
  CloseFile(j);
  j.path.clear();
  ForgetCompetitionMemory(j);
}

void JournalOwnChange(const std::string& body, uint32_t run, uint32_t number) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  const int sequence = static_cast<int>(number);
  Remember(j, run, run, sequence, BlockHash(body), 0, nullptr);
  Keep(j, run, run, sequence, body);
  if (j.path.empty() || OfTheMoment(body)) return;
  // Not waited for on the disk: a killed program's writes are there all the same.
  if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (j.fd < 0 || !WriteAll(j.fd, Entry(run, run, sequence, false, body)))
    AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
}

std::vector<Holding> JournalHoldings() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  std::vector<Holding> out;
  for (const uint32_t run : j.holdOrder) out.push_back({run, j.holds.at(run)});
  return out;
}

std::vector<ReplayedBlock> JournalChangesLacking(const std::vector<Holding>& holdings) {
  std::unordered_map<uint32_t, uint32_t> has;
  for (const Holding& h : holdings) has[h.run] = h.highest;
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  std::vector<ReplayedBlock> out;
  for (const KeptChange& c : j.kept) {
    const auto at = has.find(c.run);
    if (at == has.end() || static_cast<uint32_t>(c.number) > at->second) out.push_back({c.run, c.run, c.number, c.body});
  }
  return out;
}

const platform::StopSignal& JournalOpenSignal() { return Journal().openSignal; }

std::vector<Holding> JournalHoldingsApplied() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  // A change handed on and not applied yet, or kept aside, is not in the tables: what is
  // held of its origin counts to below it.
  std::unordered_map<uint32_t, uint32_t> below;
  for (const auto* list : {&j.waiting, &j.pending, &j.held})
    for (const PendingBlock& b : *list) {
      if (b.run == 0 || b.from != b.run || b.sequence <= 0) continue;
      const uint32_t number = static_cast<uint32_t>(b.sequence);
      const auto [at, first] = below.emplace(b.run, number);
      if (!first && number < at->second) at->second = number;
    }
  std::vector<Holding> out;
  for (const uint32_t run : j.holdOrder) {
    uint32_t highest = j.holds.at(run);
    if (const auto at = below.find(run); at != below.end() && at->second <= highest) highest = at->second - 1;
    out.push_back({run, highest});
  }
  return out;
}

int JournalCompetitionCopied(const std::string* lines, const std::vector<Holding>* holdings, bool sameCompetition) {
  ResetChangeOrder();
  if (lines) LoadChangeOrderLines(*lines);
  if (!holdings) return 0;
  JournalState& j = Journal();
  std::vector<KeptChange> again;
  {
    std::lock_guard<std::mutex> guard(j.lock);
    std::unordered_map<uint32_t, uint32_t> copied;
    for (const Holding& h : *holdings) copied[h.run] = h.highest;
    // The copy is of the competition this workstation held when it is named alike or a
    // workstation of origin is known to both: what was held here and the copy lacks is
    // of it too. Otherwise what is kept here is of another competition, and stays out of
    // this one.
    bool shared = sameCompetition;
    for (const auto& [run, highest] : j.holds) shared = shared || copied.count(run) > 0;
    if (shared)
      for (const KeptChange& c : j.kept) {
        const auto at = copied.find(c.run);
        if (at == copied.end() || static_cast<uint32_t>(c.number) > at->second) again.push_back(c);
      }
    // What the copy holds is in the tables only, not kept here as blocks: told to the
    // senders as held, they would leave out the latest of it, and this workstation could
    // neither pass it on to its All peers nor give it in their catch-up. Held as the
    // journal holds it, the senders give it again (applied once more at its stamp), and
    // it is kept and goes on as any change received.
  }
  // Applied as at an open, oldest first, each at its stamp; one that does not fit is kept
  // aside and tried again.
  for (const KeptChange& c : again) {
    std::string body = c.body;
    const int before = EventApply().unapplied;
    ApplyReceivedInOrder(body);
    if (EventApply().unapplied == before) continue;
    std::lock_guard<std::mutex> guard(j.lock);
    j.held.push_back(PendingBlock{c.run, c.run, c.number, c.body, nullptr, nullptr});
  }
  if (!again.empty())
    AppendLog("Kopioidulta kilpailulta puuttuneet tapahtumat palautettu:", std::to_string(again.size()).c_str());
  return static_cast<int>(again.size());
}

std::string StandingStampsPath(std::string_view competitionPath) { return CompanionFilePath(competitionPath, ".VOI"); }

CompanionReport ReadStandingStamps(std::string_view competitionPath) {
  CompanionReport report;
  // Whatever stood in the competition before: only this file's stamps stand now.
  ResetChangeOrder();
  JournalState& j = Journal();
  {
    std::lock_guard<std::mutex> guard(j.lock);
    j.stampsReadFor.clear();
  }
  std::string data;
  const std::string path = StandingStampsPath(competitionPath);
  if (!platform::ReadWholeFile(path, &data)) return report;
  if (data.compare(0, kStandingStampsTag.size(), kStandingStampsTag) != 0) {
    report.unusable = true;
    report.firstRefused = 1;
    return report;
  }
  std::string_view lines = std::string_view(data).substr(kStandingStampsTag.size());
  if (lines.substr(0, kSavedRecordsWord.size()) == kSavedRecordsWord) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view check = lines.substr(0, end);
    lines = lines.substr(std::min(end + 1, lines.size()));
    if (check != FileRecordsLine(competitionPath)) {
      // Written with another competition file (one copied over this one, or left beside a
      // new one): its stamps and deletion marks would decide changes of other records.
      // None stand, as in a file carried without them; nor does the journal's copy of
      // that save's, written with them. Its lines are told refused, as a companion's are.
      report.refused = std::max<int>(1, static_cast<int>(std::count(lines.begin(), lines.end(), '\n')));
      report.firstRefused = 2;
      AppendLog("Voimassa olevat leimat ovat toisen kilpailutiedoston, niit\xe4 ei k\xe4ytet\xe4:", path.c_str());
      std::lock_guard<std::mutex> guard(j.lock);
      j.stampsReadFor = std::string(competitionPath);
      return report;
    }
  }
  LoadChangeOrderLines(lines);
  std::lock_guard<std::mutex> guard(j.lock);
  j.stampsReadFor = std::string(competitionPath);
  return report;
}

CompanionReport CheckReceiveJournal(std::string_view competitionPath) {
  CompanionReport report;
  std::string data;
  if (!platform::ReadWholeFile(JournalPath(competitionPath), &data) || BelongsTo(data, competitionPath)) return report;
  // Not of this file: JournalCompetitionOpened does not read it and moves it aside. Each
  // of its entries that would have come into the competition is told refused, as a
  // companion's lines are, and the open keeps it aside; one holding nothing of the kind
  // (the journal of a competition opened and saved, with nothing received since) is
  // moved aside and logged only: nothing of it would have been used.
  size_t entries = 0;
  TiesOf(data, &entries);
  if (entries == 0) return report;
  report.refused = static_cast<int>(std::min<size_t>(entries, 1000000));
  report.firstRefused = 1;
  return report;
}

namespace {

// A copy of the competition saved elsewhere (the interim save, the emergency save, a save
// under another name before its journal moves there): marked in the journal, and the
// copy's own journal file names the journal and the mark.
// `records` is the tie of the file being saved.
void MarkCopySaved(std::string_view competitionPath, const std::string& records) {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  const std::string place = JournalPath(competitionPath);
  // The journal's own file: its save starts the journal again, once the file is in
  // place. Until then the journal follows the file it replaces, and the coming one too:
  // a kill in between finds it belonging to whichever is there.
  if (place == j.path) {
    if (records.empty()) return;
    if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (j.fd < 0 || !WriteAll(j.fd, KindEntry(kSavedRecordsKind, records)) || fdatasync(j.fd) != 0)
      AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
    return;
  }
  std::string old, text;
  // No journal goes on (a competition without a file): a place an earlier copy left
  // there would send this one to another competition's journal.
  if (j.path.empty()) {
    if (platform::ReadWholeFile(place, &old) && FirstEntryOf(old, kCopyPlaceKind, &text))
      std::remove(platform::NativePath(place).c_str());
    return;
  }
  char mark[32];
  snprintf(mark, sizeof mark, "%08x-%08x", WorkstationRun(), ++j.copiesMarked);
  std::vector<std::string> notApplied;
  for (const auto* list : {&j.pending, &j.held})
    for (const PendingBlock& b : *list) notApplied.push_back(CopyKey(b.from, b.run, b.sequence));
  // The mark is on the disk before the copy names it.
  if (j.fd < 0) j.fd = open(j.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool ok = j.fd >= 0 && WriteAll(j.fd, CopyMarkEntries(mark, notApplied)) && fdatasync(j.fd) == 0;
  std::string error = ok ? std::string() : std::string(strerror(errno));
  // The copy's tie after the place: the place is the first entry, as an older program
  // reads it.
  const std::string tie = records.empty() ? std::string() : KindEntry(kSavedRecordsKind, records);
  ok = ok && platform::WriteFileAtomic(place, KindEntry(kCopyPlaceKind, j.path + "\n" + mark) + tie, &error);
  if (!ok) {
    // Without it the copy opens alone, as an older program's does; the peers' catch-up
    // still gives back what they hold.
    AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", (place + " " + error).c_str());
    std::remove(platform::NativePath(place).c_str());
  }
}

}  // namespace

int WriteStandingStamps(std::string_view competitionPath) {
  const std::string records = SavedRecordsLine();
  MarkCopySaved(competitionPath, records);
  const std::string path = StandingStampsPath(competitionPath);
  const std::string lines = ChangeOrderLines();
  if (lines.empty()) {
    // Nothing decided: no file, so that an older one does not stand for this competition.
    std::remove(platform::NativePath(path).c_str());
    return 0;
  }
  std::string error;
  if (!platform::WriteFileAtomic(path, std::string(kStandingStampsTag) + records + "\n" + lines, &error)) {
    AppendLog("Voimassa olevien leimojen kirjoitus ep\xe4onnistui:", (path + " " + error).c_str());
    // An older file would stand for these at the next open: without it the journal's
    // copy of the save's stamps does.
    std::remove(platform::NativePath(path).c_str());
    return -2;
  }
  return 0;
}

void DeferJournalSync(bool defer) { deferSync = defer; }

bool JournalSync() {
  JournalState& j = Journal();
  std::lock_guard<std::mutex> guard(j.lock);
  const bool ok = SyncFile(j);
  if (!ok) AppendLog("Vastaanottop\xe4iv\xe4kirjan kirjoitus ep\xe4onnistui:", strerror(errno));
  return ok;
}

}  // namespace tikora
