// The blocks this workstation took from the others since its competition was last
// saved, in a file beside the competition file. A block is written there (and flushed to
// the disk) before it is acknowledged, so that a workstation killed and started again
// comes back with every change it acknowledged: opening the competition applies them
// again; saving it leaves only those not yet applied.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tikora {

// The journal of the competition file `competitionPath`.
std::string JournalPath(std::string_view competitionPath);

// A received block (any thread): written and flushed, then `post` hands it on, both
// under one lock so the journal's order is the order of applying. False when it could
// not be written (logged); it is handed on all the same.
bool JournalReceivedBlock(const std::string& body, const std::function<void()>& post);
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
