// The blocks this workstation took from the others since its competition was last
// saved, in a file beside the competition file. A block is written there (and flushed to
// the disk) before it is acknowledged, so that a workstation killed and started again
// comes back with every change it acknowledged: opening the competition applies them
// again; saving it leaves only those not yet applied. Each is kept with its sender and
// sequence number, and the last numbers of each sender outlast a save, so that a block
// sent again after its answer was lost is applied once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tikora {

// The journal of the competition file `competitionPath`.
std::string JournalPath(std::string_view competitionPath);

// What became of a received block.
enum class JournalResult {
  Kept,       // written and handed on
  NotKept,    // could not be written (logged); handed on all the same
  Repeated,   // the sender had sent it on an earlier connection: neither kept nor handed on
};

// A received block (any thread) from the workstation at `from`, with the sequence number
// of its header, on the incoming connection `connection` (a number of its own for each
// connection, above 0): written and flushed, then `post` hands it on, both under one lock
// so the journal's order is the order of applying. A sender whose answer was lost sends
// the block again on its next connection with the same number; that block, the same
// number with the same text from the same address on an earlier connection, is Repeated.
// Number 0 is never taken for a repeat (older peers count from 0 on every connection).
JournalResult JournalReceivedBlock(const std::string& body, uint32_t from, int sequence, uint32_t connection,
                                   const std::function<void()>& post);
// The GUI thread applied the oldest block handed on.
void JournalBlockApplied();

// The competition was opened: its journal is read and its blocks applied again (with
// `apply`, by default as received blocks). The number applied.
int JournalCompetitionOpened(std::string_view competitionPath,
                             const std::function<void(std::string&)>& apply = {});
// The competition was saved under `competitionPath`: its journal holds only the blocks
// handed on and not yet applied.
void JournalCompetitionSaved(std::string_view competitionPath);
// No journal (tests, shut-down).
void ResetJournal();

}  // namespace tikora
