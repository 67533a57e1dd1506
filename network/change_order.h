// Which change stands when workstations change the same thing at once. Every change
// carries a stamp: a clock that never runs behind a change this workstation has applied
// (nor behind the time of day), with the run of the program that made it to tell two
// equal clocks apart. What stands is decided by the stamps alone, so every workstation
// ends the same whatever order the changes reach it in (docs/replication.md):
// - Of two changes to one field of a competitor or a class, the later stamp stands.
// - A deletion is a mark on the competitor it names (his creation, or his place in the
//   file): it takes him wherever he stands, and every change of him goes with it,
//   whenever it comes; it never takes another. One naming nobody (an older peer's, a
//   class deleted) takes whoever its bib held, and a new competitor made before it.
// - A change to a bib that was moved away goes to where it went.
// - A change names the competitor it was made on (its creation); it never lands on
//   another competitor given the bib since.
// - Who wears a bib is worked out from what stands: of the competitors asking one bib
//   of a class (by their creation or their latest move), the one whose bib was set
//   latest wears it; each other stands under a clash bib (ClashBib), for the operator to
//   give another. A bib left by a deletion or a move goes back to the one still asking it.
// - A relay team is one competitor as an individual; its legs (a leg's creation names its
//   team) stand with it, under a clash bib too, and go with its deletion.
// - A class a received change leaves holding nobody keeps the first bib and start it was
//   given (its class record that stands; before any, as it was held when a peer's change
//   of it first came), never those its last count here left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tikora {

struct ChangeStamp {
  uint32_t clock = 0;  // 0: none (a block of an older peer)
  uint32_t run = 0;
  bool creation = false;  // the record that makes a new competitor at the peers
  // A change of a competitor: the creation (its Order()) of the competitor it was made
  // on; of one read from the file (made by no change), 0 where it has the place it had
  // in the file, else that place's mark (FilePlaceMark; a sheet's whole record names him
  // by that mark at his own place too, StampOwnChange). Not known: an older peer's. A
  // leg's creation names its team so.
  bool ofKnown = false;
  uint64_t of = 0;

  // Ordered by clock, then run.
  uint64_t Order() const { return static_cast<uint64_t>(clock) << 32 | run; }
};

// The stamp rides behind the change's text, before the block's other marks
// (kStampMarkSize, message_block.h): NUL, 'T', the clock and the run (8 hex digits each),
// then 'N' for a creation or 'E'. A receiver that reads the text as a string does not
// look there. A stamp that names its competitor's creation has another mark before it:
// NUL, 'G', the creation's clock and run (8 hex digits each); an older receiver cuts the
// text at the first NUL and does not see it either.
std::string StampMark(const ChangeStamp& stamp);
// Takes a stamp mark off the end of `body`; false when it has none (`stamp` untouched).
bool TakeStampMark(std::string* body, ChangeStamp* stamp);

// The stamp of a change made here, going to the peers now; what it sets stands here at
// that stamp. `*overtook` is set when a change received from another workstation has
// been applied to the same field since (this change was found before it, stamped after):
// this change must be applied again here to stand here as it will at the peers.
// `copy`: the record is a copy the operator sends of one held here (an XML transfer):
// of a competitor read from the file, at his place in it, it names him by 0 and makes him
// where he is not held. Any other whole record names that place by its mark, so that a
// workstation that does not hold him keeps it until he is made there.
ChangeStamp StampOwnChange(std::string_view record, bool creation, bool* overtook = nullptr, bool copy = false);
// The record a change made here goes to the peers (and into the journal) with. A new
// entrant who stands here under a clash bib because a peer's entrant given his bib came
// while his own creation was not sent yet (a desk still open) asks the bib he was given:
// a clash bib is only where he is shown here, and the peers work out who wears the bib
// from the bib each asked, as this workstation does. Any other record goes as it is.
std::string OwnRecordOnWire(std::string_view record, bool creation);

// While a move made here goes to the peers: the competitor it moved (his index). Of two
// under the bib it gave him, the other goes to its clash bib, as at the peers.
class SendingOwnMove {
 public:
  explicit SendingOwnMove(int index);
  ~SendingOwnMove();
  SendingOwnMove(const SendingOwnMove&) = delete;
  SendingOwnMove& operator=(const SendingOwnMove&) = delete;

 private:
  int previous_;
};

// The receiving side of a change from another workstation, with its stamp mark (none:
// an older peer's, stamped here as it is taken): applied when it stands, passed over
// (logged) when a later change stands already. A change kept out by a deletion is
// logged; one that waits for the competitor it names counts as not fitting. The
// journal's blocks at an open come here.
void ApplyReceivedInOrder(std::string& body);
// The same for a change whose stamp was taken off already, applied with `apply`: the
// peers' blocks as they come.
void ApplyStampedInOrder(const std::string& record, const ChangeStamp& stamp,
                         const std::function<void(std::string&)>& apply);
// The same, giving what applying returned (nothing applied: the code of an unchanged
// record) and without showing it: the blocks kept aside, tried again.
int32_t ApplyRecordInOrder(std::string& body);

// After a received record was applied: what it changed is taken as known to the peers.
// What a record of a competitor (one of its fields, its whole record, a move or a
// deletion) made this workstation work out for a class is its own, to be sent; a record
// of a class itself (its record or a point) leaves that class as the record says.
void TakeAppliedRecord(std::string_view record);

// A received block without a stamp mark gets one here (its creation as applying it here
// would make one), so that it goes on to the All peers stamped.
ChangeStamp StampUnstamped(std::string_view record);

// What names a competitor read from the file that a move took away from its place there
// ("<class code>|<bib>|<leg>" as it was in the file): clock 0, the place's hash.
uint64_t FilePlaceMark(std::string_view key);

// Where a new competitor goes whose bib of the class another new competitor, made later
// at another workstation at once, was given: -1 to -999, so that its records still carry
// it. The same at every workstation.
int ClashBib(int bib);

// A competition was opened, made or replaced: nothing of the last one's stamps stays.
void ResetChangeOrder();
// What stands at which stamp, as lines for the receive journal, and read back from it
// (the clock follows the latest stamp read).
std::string ChangeOrderLines();
void LoadChangeOrderLines(std::string_view lines);

}  // namespace tikora
