// Comments of the competition, a class or a competitor, kept in the competition's ".txt"
// sibling in INI form: one section per commented object, named by the class code, or by
// the class code, '-' and the bib. They follow their owner when a bib or a class code
// changes. Every write leaves the sections in one order (the competition's own, then by
// class code, a class before its competitors by bib), so that workstations holding the
// same comments hold the same file, whatever order the comments came in.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/found_changes.h"
#include "platform/window/messages.h"

namespace tikora {

// A section of the comments file with its lines (key, text) in file order.
struct CommentSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> lines;
};

// The comments file; one instance, CommentFile().
struct CommentFileData {
  platform::Hwnd mainWindow = 0;  // its title is the competition file's path; 0 the program's main window
  std::string fileName;           // empty: the competition has no file yet
  bool followsMainWindow = false; // the name came from the program's main window: it is taken again
  // The sections written since the last sweep of found changes as the other workstations
  // have them (as they stood before the first write), and the file they are of.
  std::vector<CommentSection> given;
  std::string givenFile;
  // Every section written in the file `writtenFile` since the competition was read in:
  // at a rescue's open, the sections its journal gave back (TakeRescuedComments); and
  // when the file was last written before the first of them (ticks of the file clock, 0
  // when it was not there).
  std::map<std::string, std::string> written;  // by the name in capitals: the name
  std::string writtenFile;
  long long writtenFileTime = 0;

  void Reset() { *this = CommentFileData{}; }
};
CommentFileData& CommentFile();

// Takes the file name from the main window's title again: the path with ".txt", or none
// when the title has no extension (a competition never saved). Without a window of its
// own the program's main window names the file, unless a name was set by hand.
void FixCommentFileName();

// The section of a class (competitor < 0) or a competitor. -1 when the class is negative.
int MakeCommentSection(std::string* section, int cls, int competitor);
// Every value of the section in key order to the target (-1 the print layer, else an
// output file with an empty line after the last). Returns the number of lines.
int OutputComments(int target, std::string_view section);
// The comment of a marked competitor to the target; the lines written.
int OutputCompetitorComments(int target, int competitor);
// Copies every key of the old section to the new one.
int CopyCommentSection(std::string_view newSection, std::string_view oldSection);
// The comment record carries at most this many characters.
inline constexpr size_t kCommentRecordRoom = 258;
// Line `key` of `section` as the other workstations hold it once its record has come:
// cut to what the record carries, control characters blank, as a value reads back.
std::string CommentLineAsPeersHoldIt(std::string_view section, std::string_view key, std::string_view text);
// Line `key` of `section` as the file holds it (empty when it holds none).
std::string CommentLineText(std::string_view section, const std::string& key);
// Whether the comments file holds the line (an empty line is held too).
bool CommentLineHeld(std::string_view section, const std::string& key);
// Whether the comments file holds any line of the section.
bool CommentSectionHeld(std::string_view section);
// Whether a line of the section holds more than blanks: its owner is marked commented.
bool CommentSectionHoldsText(std::string_view section);
// The section holds just these lines, keyed 1, 2, ..., each as the other workstations
// will hold it; none removes it. False when the file could not be written.
bool ReplaceCommentLines(std::string_view section, const std::vector<std::string>& lines);
// Sections that other rooms keep in the comments file: the race information of the FIS
// outputs ("RACEINFO", "JURYINFO", "COURSEINFO", "WEATHERINFO"), named longer than any
// class code. Their writes are noted for the sweep as the comments' own are, so that the
// other workstations get them. A section that changes is written whole, in its place,
// with its values as the other workstations will hold them, just as a workstation
// receiving it writes it; one that stays as it was is not written. False when there is no
// file or it could not be written.
// The section holds just these lines (key, text) in this order; none removes it.
bool WriteCommentFileSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& lines);
// One value of the section: the other keys keep their order, a new key comes last, no
// text removes the key.
bool WriteCommentFileValue(std::string_view section, std::string_view key, std::optional<std::string_view> text);
// The sweep of found changes asks here: each section written since it last asked that
// now differs from what the other workstations have goes as its lines, after a record
// that clears it there. Installed by the results room.
// The comment marks are worked out here too, before anything goes: a competitor is
// marked exactly when the section of its class and bib holds text (see comments.cpp).
// `compared`: the competitors the sweep compared, where it compared some alone (null: all).
void FindCommentChanges(std::vector<FoundChange>* found, const std::vector<int>* compared = nullptr);
// Everything the comments file holds is what the peers have (a competition read in or
// cleared); every comment mark is worked out again at the next sweep.
void TakeCommentsAsKnown();
// After a competitor's class or bib changed, or its deletion (no valid class). A deleted
// competitor's section goes with him. A moved one's goes with him where he is marked, or
// where no other record still stands under the old class and bib; otherwise it stays
// with the records still wearing the bib.
void MoveCommentSection(int cls, int competitor, int oldClass, int oldBib);
// While one stands, a competitor's deletion leaves the comments file as it is: a deletion
// received from another workstation clears, in the order of changes, the section of the
// bib it named where it was made, which may be another's here (a class drawn anew).
class CommentsKeptThroughDeletion {
 public:
  CommentsKeptThroughDeletion();
  ~CommentsKeptThroughDeletion();
  CommentsKeptThroughDeletion(const CommentsKeptThroughDeletion&) = delete;
  CommentsKeptThroughDeletion& operator=(const CommentsKeptThroughDeletion&) = delete;
};
// After a class code changed: the sections of the old code (trimmed or as stored) move to
// the class's present code. A class index outside the table (-1: the class was deleted)
// drops the old code's sections and those of its competitors.
void MoveClassCommentSections(int cls, std::string_view oldCode);
// Received records: '=' a class code change (-2 unknown class, -3 code refused, -4 done);
// 'W' a comment ("W" section "\;" key "\;" text): the class index, 0 a section of the
// competition's own (the race information), -1 unknown class, -2 unknown bib.
int ApplyClassCodeChange(std::string_view record);
int ApplyCommentEvent(std::string_view record);
// A rescue opened as the competition `ownCompetition`, after the open gave back what its
// journal held since the rescue was made. The competition's own comments file is written
// as comments come, the rescue's is a copy of an earlier moment with that journal's
// changes applied again:
// - a section the open wrote in the rescue's file (a comment line or clear the journal
//   gave back: one the own file may have missed, received and journalled but not yet
//   written there when the program was killed) goes into the own file as the rescue
//   holds it, or leaves it where the rescue no longer holds it;
// - any other section the own file holds stays as it is (comments accepted since); one
//   only the rescue holds is added where the own file was not written after the rescue's
//   comments file (comments the own file never had), and stays away where it was (a
//   comment cleared after the rescue was saved).
// Each section is written whole in its place. Without an own comments file the rescue's
// is taken whole.
void TakeRescuedComments(std::string_view rescue, std::string_view ownCompetition);
// The section's lines, each as read back, joined with CR LF: the whole comment.
std::string ShowCommentSection(std::string_view section);

// The comments dialog "OUNASVAARA" and its controls.
enum : int {
  kCommentCompetitorList = 122,
  kCommentClassCombo = 201,
  kCommentDone = 223,
  kCommentAccept = 1374,
  kCommentText = 1377,
};
inline constexpr uint32_t kCmdOpenComments = 40088;
// The parameter: a class index in the low 16 bits, a competitor index in the high 16.
platform::LResult CommentsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
// Menu command 40088: the dialog without a preselection.
void OpenComments(platform::Hwnd owner);
// Whether an open comments dialog shows the competitor, or the class (its own comment or
// one of its competitors'): a deletion received meanwhile waits for the dialog to close.
bool IsCompetitorCommentShown(int competitor);
bool IsClassCommentShown(int cls);
// The open dialogs' class choices follow classes moved in the table (`moved` gives a
// class index's new place).
void FollowClassMovesInComments(const std::function<int(int cls)>& moved);

// Rows "%3d name club" of the comments dialog's competitor list, item data the index;
// class -1 lists everyone. Return the length of the longest row.
int AddCompetitorToCommentList(int competitor, platform::Hwnd dialog, int listId);
int FillCommentCompetitorList(int cls, platform::Hwnd dialog, int listId);

}  // namespace tikora
