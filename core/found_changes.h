// Changes are found, not announced: the event data keeps what the other workstations
// were last given of every competitor, class and auxiliary-class membership (and the
// rooms that keep companion data, the comments, keep what was given of it), and a sweep
// compares the tables with it after every command, closed dialog, applied device time
// and received block. What differs is counted once ("Muutoksia"), marked changed, and
// handed to the network as the records the peers already know, in an order that the
// receiver applies to the same result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tikora {

struct Competitor;

// One change a sweep found, in the order it must reach the peers.
struct FoundChange {
  enum Kind : uint8_t {
    ClassRenamed,       // the class the peers know as oldCode is newCode: the class at `index`,
                        // or -1 a class gone here, put aside under a spare code to be deleted
                        // there once another class took its code
    ClassWhole,         // the class at `index`, every field (0: the competition header)
    CompetitorDeleted,  // oldCode, oldBib, leg: the record as the peers know it
    CompetitorMoved,    // the competitor at `index` from oldCode/oldBib to newCode/newBib
    CompetitorNew,      // the competitor at `index`, made here
    CompetitorWhole,    // the competitor at `index`, every field
    CompetitorRecord,   // an event record (`record`, `value`, `x`) of the competitor at `index`
    AuxAdded,           // the competitor at `index` joined the auxiliary class `aux`
    AuxRemoved,         // the competitor at `index` left the auxiliary class `aux`
    ClassDeleted,       // the class of oldCode is gone, with its competitors
    CommentLine,        // line `line` of the comment `section` is `text`
    CommentCleared,     // the comment `section` has no lines (its new lines follow)
    ClassPoint,         // the class at `index` has a point: `record` 'a', 'b', 'v' or a lap
                        // limit 'c' or 'i', `value` at the distance (or count of laps) `x`;
                        // a value below 0 takes the point away
  };
  Kind kind = CompetitorWhole;
  int index = -1;
  char record = 0;
  int32_t value = 0;
  float x = 0;
  int aux = 0;
  int leg = 0;
  std::string oldCode;
  int oldBib = 0;
  std::string newCode;
  int newBib = 0;
  // Companion data: the section and line of a comment, and its text.
  std::string section;
  std::string line;
  std::string text;
};

// Data that travels beside the records (the comments) is kept by the room that owns it,
// which compares it with what the peers were given when a sweep asks. `find` appends what
// differs as changes and takes it as known. `index` names the competitor a change
// belongs to, or is -1 with `aux` the class (0 the competition itself), so that a record
// and its companion data count once together; -1 and `aux` -1: it belonged to a record
// that moved or left, which counted it. `takeAllAsKnown` when everything is taken as known.
// `compared` names the competitors the sweep compared where it compared some alone (after
// a received record that changed nothing but its class's competitors, none moved, come
// or gone): nothing of any other changed since the sweep before. Null: every competitor.
struct ChangeCompanion {
  std::function<void(std::vector<FoundChange>* found, const std::vector<int>* compared)> find;
  std::function<void()> takeAllAsKnown;
};
// Replaces a companion of the same name.
void AddChangeCompanion(std::string name, ChangeCompanion companion);

// The network's sending of what a sweep found (none installed: nothing is sent).
using FoundChangeSink = std::function<void(const std::vector<FoundChange>&)>;
void SetFoundChangeSink(FoundChangeSink sink);

// Compares the tables with what was last counted and sent. Each record that really
// changed counts once, gets its changed bit, and goes to the sink, after what was kept
// before received changes. This is the one place that counts and marks: the operations
// only change the records. The number found.
int FindChanges();
// Before a change from another workstation is applied: what the tables hold that the
// peers were not given (what a dialog still open put there) is this workstation's own.
// It is counted and marked as FindChanges would and kept for the next FindChanges, which
// sends it first, each field as it stands then; so the sweep after the received change
// takes only what that change did. A class this workstation worked out after an earlier
// received change stays as it was left (see TakeReceivedChanges). The number found.
int KeepOwnChanges();
// KeepOwnChanges where something other than received changes may have changed the
// tables since they were last swept; else nothing is looked for, and what applying a
// received change costs does not grow with the tables. Every table write a command,
// dialog, device or timer makes runs inside a window or dialog procedure: none can have
// run where no procedure was entered or left since the sweep after the last received
// change, or since the closing sweep of the procedure dispatched before the one applying
// the blocks now (a ReceivedBlocksProcedure). Outside any procedure (an open's journal,
// a test) it always looks.
int KeepOwnChangesUnlessQuiet();
// FindChanges at the end of a procedure of the main window. Where only received changes
// were applied since the last sweep, each taken as it was applied, and nothing of this
// workstation's own is kept to be sent, nothing is looked for. Marks the procedure's end
// for KeepOwnChangesUnlessQuiet.
int FindChangesClosingProcedure();
// While it stands, the procedure running now applies received blocks and changes no
// table before them.
class ReceivedBlocksProcedure {
 public:
  ReceivedBlocksProcedure();
  ~ReceivedBlocksProcedure();
  ReceivedBlocksProcedure(const ReceivedBlocksProcedure&) = delete;
  ReceivedBlocksProcedure& operator=(const ReceivedBlocksProcedure&) = delete;
};
// The moves of competitors KeepOwnChanges kept and no sweep has sent yet, in the order
// they go (a ring of moves through a free bib).
std::vector<FoundChange> KeptOwnMoves();
// The event records of competitors (CompetitorRecord) KeepOwnChanges kept and no sweep
// has sent yet: what a dialog still open changed here. They go stamped after every
// received change applied before them.
std::vector<FoundChange> KeptOwnRecords();
// After a block from another workstation was applied (since KeepOwnChanges): what it
// changed is counted, marked changed and taken as known, so it is not sent back. Called
// when nothing received was applied since the last FindChanges, it keeps what differs
// as KeepOwnChanges does. The number found.
// `ownClassChanges` after a record of a competitor: what applying it worked out here in
// the competitor's class (its count, first bib and first start from the competitors
// held here) is this workstation's own change, left for the next FindChanges to send,
// so that every workstation ends with the class as the last one to work it out; a class
// so left stays to be sent through the sweeps after later received blocks, but for the
// one whose own record such a block was (`receivedClass`, its index): it holds the
// record's fields now, as the peers do.
int TakeReceivedChanges(bool ownClassChanges = false, int receivedClass = 0);
// The received record just applied changed, for sure, nothing but competitors of the
// class at `cls` (their times, passings, status and placings) and that class's record:
// the next TakeReceivedChanges, if it follows with nothing between, compares those
// alone, and what applying a record costs does not grow with the competitors of other
// classes. A sweep that finds the tables not fit for it (a competitor came or went, an
// auxiliary class) compares everything. 0: nothing is known, everything is compared.
void LimitNextReceivedSweep(int cls);
// Everything as it stands is what the peers have (a competition opened or cleared).
void TakeAllAsKnown();
// Moves on with every change of a known competitor's class, bib or leg (one taken as
// known, one come or gone, the indexes moved). Where it is the same at two moments at
// which the tables were as known, no competitor's class, bib or leg changed between
// them. 0 while the tables may be other than known (a competition read in, a sweep).
uint64_t KnownKeysGeneration();
// The competitor as it stands is what the peers have: a change each workstation makes
// itself alike (one of two new competitors given one bib at once moved off it). Also
// while a sweep sends.
void TakeCompetitorAsKnown(int index);
// While a competition file is read in, the tables are half the old competition and half
// the new one: a box the open shows dispatches messages, and a sweep then would send
// that to the peers. No sweep runs while a hold lives; when the last one ends, what the
// tables hold is taken as known, whether the open succeeded or not.
// Copies what a competitor's own record carries to the peers (its kind, and for 'U' and
// 'J' which one: 0-4, 0-1) from `from` to `to`. False when the kind carries none.
bool CopyRecordFields(char record, int32_t sub, const Competitor& from, Competitor* to);

class ChangeSweepHold {
 public:
  ChangeSweepHold();
  ~ChangeSweepHold();
  ChangeSweepHold(const ChangeSweepHold&) = delete;
  ChangeSweepHold& operator=(const ChangeSweepHold&) = delete;
};

}  // namespace tikora
