// The blocks this workstation took from the others since its competition was last
// saved, in a file beside the competition file. A block is written there (and flushed to
// the disk) and applied before it is acknowledged, so that a workstation killed and
// started again comes back with every change it acknowledged: opening the competition
// applies them again; saving it leaves only those not yet applied. Each is kept with its
// sender, the sender's run and its sequence number, and the last numbers of each sender
// outlast a save, so that a block sent again after its answer was lost is applied once.
//
// A block that comes before the competition is open waits, unanswered, and is applied
// once it opens. A block that does not fit the competition (its class or competitor is
// not here) is kept aside in the journal as not applied, told, and answered, so that the
// sender's later blocks go on; it is tried again whenever the competition changes (a
// block applied, a change made here) and at the next open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/service_hooks.h"
#include "network/message_block.h"
#include "platform/socket.h"

namespace tikora {

// The journal of the competition file `competitionPath`. It is tied to the competition
// file it follows (a check of the records each save of the file wrote, the same as in
// the file of standing stamps): beside a competition file it is not of (that file copied
// over another's, or saved where another's journal lay) it is not read, but kept aside
// under "<journal>.vioittunut" and logged; the competition opens without one. A journal
// without the tie (an older program's) is read as before.
std::string JournalPath(std::string_view competitionPath);
// Read with the competition file: whether its journal is of it. One that is not is
// reported refused (each of its entries an open would take in), so that the open's box
// tells it; one holding nothing an open would take in is not reported.
CompanionReport CheckReceiveJournal(std::string_view competitionPath);

// What became of a received block.
enum class JournalResult {
  Kept,       // written and handed on
  NotKept,    // could not be written (logged); handed on all the same
  Repeated,   // the sender had sent it on an earlier connection: neither kept nor handed on
  Waiting,    // the competition is not open yet: handed on when it opens
  Own,        // made here, under this run or an earlier one, come back: answered, not applied
};

// Raised once the block has been applied: its answer may go.
using BlockDone = std::shared_ptr<platform::StopSignal>;

// A received block (any thread) from the workstation at `from`, with the sequence number
// of its header, on the incoming connection `connection` (a number of its own for each
// connection, above 0): written and flushed, then `post` hands it on, both under one lock
// so the journal's order is the order of applying. A sender whose answer was lost sends
// the block again on its next connection with the same number; that block, the same run,
// number and text from the same address on an earlier connection, is Repeated. A block
// without the sender's run (`run` 0: an older peer, which may count from 0 on every
// connection) is never taken for a repeat. `done`, when given, is set to what is raised
// when the block (for a repeat: the block it repeats) has been applied; empty when it has
// been already. `post` may be called later, from the window thread, when Waiting.
// `origin` is the run where the change was made (0: not told); a change made under one of
// this workstation's runs (kept in the journal, so they outlast a restart) and held here
// (`sequence` its number there) is Own; one made here and no longer held (made before a
// kill, or after the interim save a rescue opened) is taken as any peer's. One that
// waited for the open and proves Own then is dropped, its `done` raised. `address` is
// the address it came from, for the log.
JournalResult JournalReceivedBlock(const std::string& body, uint32_t from, int sequence, uint32_t connection,
                                   const std::function<void()>& post, uint32_t run = 0, BlockDone* done = nullptr,
                                   uint32_t origin = 0, uint32_t address = 0);
// The window thread applied the oldest block handed on; `applied` false when it did not
// fit the competition: it stays in the journal, answered, is tried again, and is
// counted in HeldBlockCount().
void JournalBlockApplied(bool applied = true);
// The window thread tries the blocks kept as not fitting again, oldest first, with
// `apply` (true: it fitted now). Each that fits is answered and kept no more; the
// number that fitted.
int RetryHeldBlocks(const std::function<bool(std::string&)>& apply);
// Blocks kept because they did not fit the competition.
size_t HeldBlockCount();

// From the start-up until a competition is open, received blocks wait.
void HoldReceivedBlocks();
// A competition without a file is in place: the blocks that waited are handed on (not
// kept on the disk, as nothing is without a competition file).
void ReleaseReceivedBlocks();
bool ReceivedBlocksHeld();

// The competition was opened: its journal is read and its blocks applied again (with
// `apply`, by default as received blocks; a block the default finds not fitting stays
// kept), each change decided again from its block, those made here too; then the blocks
// that waited for the open are handed on. A copy saved elsewhere (a rescue: see
// WriteStandingStamps) reads the journal it was taken from, from the copy's mark. The
// number applied. A journal of another competition file is moved aside (see
// JournalPath) and logged, and a new one begins.
int JournalCompetitionOpened(std::string_view competitionPath,
                             const std::function<void(std::string&)>& apply = {});
// A block the last open read back from the journal: the run where its change was made
// and its number there (`from` the same run), or an older peer's address, its run and
// sequence; the block with its stamp mark.
struct ReplayedBlock {
  uint32_t from = 0;
  uint32_t run = 0;
  int sequence = 0;
  std::string body;
};
// Taken once after an open. A kill between a block's arrival and its passing on leaves
// it only in the journal (its sender, answered or not, knows it arrived): it goes to the
// All peers from these, which apply a change that came by two ways once.
std::vector<ReplayedBlock> TakeReplayedBlocks();
// The competition was saved under `competitionPath`: its journal holds only the blocks
// handed on and not yet applied, and those kept as not fitting.
void JournalCompetitionSaved(std::string_view competitionPath);
// Lines of which change made here stands at which stamp (change_order.h), appended
// without waiting for the disk. An open does not read them back: the change's own block,
// journalled after them, is decided again there in its turn, which stands it again.
void JournalChangeOrder(std::string_view lines);
// No journal (tests, shut-down); blocks are applied as they come.
void ResetJournal();
// The competition open was cleared (a new competition in its place, or another about to
// be opened): the journal follows its file no more. That file's journal stays as it was
// on the disk, for the file's next open; what was read from it or kept for it (blocks
// kept as not fitting, the changes kept for the peers, what is held of each origin) is
// not the next competition's, and a save of that one under another name neither carries
// it nor deletes or trims the old file's journal. Blocks handed on and not yet applied,
// and those waiting for an open, stay: they are applied to what comes next. A competition
// without a file keeps what it has (an open of a file tries its blocks kept aside).
void JournalCompetitionCleared();
// While one lives (window thread), a clearing of the competition leaves the journal as
// it is: the network copy clears the tables for the copy, and the journal's changes that
// the copy lacks are applied again from what it keeps (JournalCompetitionCopied).
class JournalKeptThroughClearing {
 public:
  JournalKeptThroughClearing();
  ~JournalKeptThroughClearing();
  JournalKeptThroughClearing(const JournalKeptThroughClearing&) = delete;
  JournalKeptThroughClearing& operator=(const JournalKeptThroughClearing&) = delete;
};

// A change made here (its text with its stamp mark), the run and number it goes out
// with: in the journal before it leaves, so that a kill after it loses nothing made (the
// next open applies it again, as it does the blocks received), and held and kept for the
// peers' catch-up. A test message or a clock time ('!', '@') is only held: it is no
// change of the competition to give again.
void JournalOwnChange(const std::string& body, uint32_t run, uint32_t number);
// Of each workstation of origin whose changes are held here, the highest number held
// (told to a peer that connects, which sends what is missing).
std::vector<Holding> JournalHoldings();
// The changes kept here (made here or received, since the competition's last saves)
// that a peer holding `holdings` lacks, oldest first: `from` and `run` their origin's run,
// `sequence` its number there, the body with its stamp mark.
std::vector<ReplayedBlock> JournalChangesLacking(const std::vector<Holding>& holdings);
// Raised while blocks may be applied (a competition is open): a peer's question of what
// is held here waits for it.
const platform::StopSignal& JournalOpenSignal();

// What is held here as JournalHoldings(), each origin counted only to below its changes
// not yet applied (handed on, waiting, or kept aside): what the tables hold now, as a
// copy of the competition taken from them holds it.
std::vector<Holding> JournalHoldingsApplied();

// This workstation's competition was replaced by a copy of another's (the network copy).
// What stands is the copy's stamps (`lines`; none: an older peer's copy, nothing known).
// With the copy's holdings (`holdings`), the changes kept here that the copy lacks (above
// what it holds of their origin) are applied again at their stamps, when the copy is of
// the competition held here (`sameCompetition`: named alike; or a workstation of origin
// is known to both), so that what reached only this workstation is not lost. What the
// copy holds is not told as held here (only what the journal keeps is): the senders give
// it again by their catch-up, so that it is kept here and passed on. The number applied
// again.
int JournalCompetitionCopied(const std::string* lines, const std::vector<Holding>* holdings, bool sameCompetition);

// The stamps that stand, in a file beside the competition file, written with it at every
// save (the competition file, Save As, the interim save, the rescue) and read with it at
// every open, so that a file carried elsewhere or a rescue decides as its workstation did.
// Text: the tag line, a line checking the records of the competition file saved with it,
// then the lines of ChangeOrderLines(). Read, it takes the place of the journal's lines
// of a save (JournalCompetitionOpened reads only those made since). Beside a competition
// file whose records the check does not match (another competition's, or another save's)
// none of it stands, nor the journal's lines of that save: its lines are reported refused
// and the competition opens knowing no stamps. A file without the check (an older
// program's) is read as before.
// Written for a copy saved elsewhere while the journal goes on (the interim save, the
// emergency save), it marks the journal there and leaves beside the copy a journal file
// that names the journal and the mark: the copy opened (a rescue) reads that journal and
// applies again what the copy lacks, the changes after the mark and those not applied
// then, each decided again from its block; and its journal goes on there.
inline constexpr std::string_view kStandingStampsTag = "Tikora voimassa 1\n";
std::string StandingStampsPath(std::string_view competitionPath);
CompanionReport ReadStandingStamps(std::string_view competitionPath);
int WriteStandingStamps(std::string_view competitionPath);

// On the calling thread from now (`defer` true), received blocks are written to the
// journal without waiting for the disk: a connection that takes several in one read
// syncs them with JournalSync() once, before it answers any of them.
void DeferJournalSync(bool defer);
// What was written is on the disk (each block written since, from any thread, too);
// false, told in the log, when the disk refused.
bool JournalSync();

}  // namespace tikora
