/*
 * Carries the steps the ranking dialogs have in common, from opening through raising and accepting
 * groups to closing. RunRankingDialog takes the messages, handles raise, accept and cancel itself
 * and passes other commands to the kind's callback. One static state holds the ranked classes, the
 * collected members and the open ".rnk" file; BeginRankingDialog renews it and EndRankingDialog
 * closes the file and empties it. Accepting reads the values back from the fields, prints the
 * heading, has the kind write its rows and then marks the classes ranked, which keeps them out of
 * later unranked groups.
 */
#include "disciplines/ranking_dialog_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "disciplines/ranking_points.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

RankingDialogState& RankingDialogData() {
  static RankingDialogState state;
  return state;
}

// A class beyond the bitmap counts as not set, so an empty or short vector can be asked about too.
bool ClassBit(const std::vector<uint8_t>& bitmap, int cls) {
  return static_cast<size_t>(cls / 8) < bitmap.size() && TestBit(bitmap.data(), cls);
}

void SetClassBit(std::vector<uint8_t>* bitmap, int cls) {
  // Grows with zeros as needed: class 17 lies in byte 2, so a shorter bitmap becomes 3 bytes long.
  if (static_cast<size_t>(cls / 8) >= bitmap->size()) bitmap->resize(static_cast<size_t>(cls / 8) + 1, 0);
  SetBit(bitmap->data(), cls);
}

std::vector<uint8_t> TickedClassGroup(Hwnd dialog, bool unrankedOnly) {
  // Room for bits 0 to MaxClasses: a maximum of 16 gives 24 / 8 = 3 bytes, where 16 / 8 would
  // leave out class 16.
  std::vector<uint8_t> group(static_cast<size_t>(Event().MaxClasses() + 8) / 8, 0);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls) && !(unrankedOnly && ClassBit(RankingDialogData().ranked, cls)))
      SetClassBit(&group, cls);
  return group;
}

int CollectGroupMembers(const std::vector<uint8_t>& group) {
  std::vector<uint16_t>& members = RankingDialogData().members;
  // Filled with the end mark beforehand. The vector is not cut to the returned count, so its
  // unused tail holds kEndOfOrder and its size says nothing of the number of members.
  members.assign(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
  return CollectClassSetOrder(group.data(), members, 7, kOrderPlacing);
}

// Reads the leading number and ignores what follows, so "5.0 %" gives 5; an empty field or plain
// text gives 0.
double DialogNumber(Hwnd dialog, int id) { return std::atof(GetDlgItemText(dialog, id).c_str()); }

std::string RankingTimeText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, Clock().defaultPrecision);
  return text;
}

std::string CompetitionCode() {
  // Six characters and a terminating zero; the header's code must not be longer than that.
  char code[7] = {};
  std::copy(Event().Header().code.begin(), Event().Header().code.end(), code);
  BlankControls(code, 6);
  return FieldText(code, 6);
}

void BeginRankingDialog(Hwnd dialog, int columns, int most) {
  RankingDialogState& d = RankingDialogData();
  // Drops the old state without closing its file, which relies on EndRankingDialog having run for
  // the previous dialog.
  d = RankingDialogState{};
  d.ranked.assign(static_cast<size_t>(Event().MaxClasses() + 8) / 8, 0);
  CreateClassCheckboxes(dialog, kClassBoxBase, -1, columns, most, false);
  CreateClassCheckboxes(dialog, kClassBoxBase, kNoHeader | kNoTeamResult | kNoAuxiliary | kNoRelay, columns, most,
                        false);
}

void StartRankingGroupPrint() {
  const PrintStateData& ps = PrintState();
  // With no page open no heading is printed from here.
  if (ps.printLineNo != kNoPageOpen && ps.printLineNo > ps.pageLines - EndPrintPage(1)) PrintResultListHeader(-1, 30);
}

// The handle stays in the state, so later groups are written after the earlier ones in the same
// file. A cancelled or failed opening leaves it null, and the next acceptance asks again.
bool OpenRnkFileOnce(Hwnd dialog, const char* section, const char* title) {
  RankingDialogState& d = RankingDialogData();
  if (!d.rnk) {
    std::string folder = ProfileGetString(section, "PisteKansio", WorkFolder(), WorkFilePath("Tikora.ini"));
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    std::string name = folder + CompetitionCode() + ".rnk";
    if (AskFileName(dialog, 1, "rnk", title, name, "Rankitiedostot|*.rnk|")) {
      // "wb" empties a file that already exists under the chosen name.
      d.rnk = std::fopen(NativePath(name).c_str(), "wb");
      // A file that cannot be made gives nobody points: said, not passed over.
      if (!d.rnk) MessageBox(dialog, name + "\n" + std::strerror(errno), "Tiedostoa ei voi avata", MB_OK | MB_ICONERROR);
    }
  }
  return d.rnk != nullptr;
}

// The bit is what the group building goes by; disabling the box just keeps the user from changing
// it, and a tick in it remains.
void MarkClassRanked(Hwnd dialog, int cls) {
  SetClassBit(&RankingDialogData().ranked, cls);
  EnableDlgItem(dialog, kClassBoxBase + cls, false);
}

void TickUnrankedGroupOf(Hwnd dialog, int cls, bool together) {
  std::vector<uint8_t> group;
  BuildClassGroup(cls, &group, together);
  for (int c = 1; c <= Event().ClassCount(); ++c)
    CheckDlgButton(dialog, kClassBoxBase + c,
                   ClassBit(group, c) && !ClassBit(RankingDialogData().ranked, c) ? BST_CHECKED : BST_UNCHECKED);
}

void MarkGroupRanked(Hwnd dialog, const std::vector<uint8_t>& group) {
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBit(group, cls)) MarkClassRanked(dialog, cls);
}

// The file must be closed before the state is replaced, or its handle would be lost with rows
// still unflushed.
void EndRankingDialog(Hwnd dialog, bool brokenOff) {
  if (brokenOff) {
    RankingState().comparisonValue = -1.0;
    RankingState().referenceTime = -1;
  }
  RankingDialogState& d = RankingDialogData();
  if (d.rnk) std::fclose(d.rnk);
  d = RankingDialogState{};
  EndDialog(dialog, 0);
}

// Needs the group's reference time in the ranking state already. A reference of 3600, a winner's
// time of 3000 and a raised value of 80 give 3600 / 3000 * 80 = 96 points; without a winner's time
// 0 is shown.
void ShowRaisedValue(const RankingDialogKind& kind, Hwnd dialog, double raised, TimeValue winner) {
  RankingStateData& s = RankingState();
  s.comparisonValue = raised;
  SetDlgItemText(dialog, kind.raisedValue, Format("%7.3f", s.comparisonValue));
  const double winnerPoints = winner > 0 ? static_cast<double>(s.referenceTime) / winner * s.comparisonValue : 0.0;
  SetDlgItemText(dialog, kind.winnerPoints, Format("%7.3f", winnerPoints));
}

namespace {

// "Korota": the raise typed is shown as a percentage and raises the value shown.
void RaiseRankingValue(const RankingDialogKind& kind, Hwnd dialog) {
  const double percent = DialogNumber(dialog, kind.raisePercent);
  SetDlgItemText(dialog, kind.raisePercent, Format("%5.1f %c", percent, '%'));
  RankingStateData& s = RankingState();
  // Raises the value shown, not the base, so repeated presses build on one another: 80 at 10 %
  // becomes 88, then 96.8 if the percent is typed again.
  s.comparisonValue = DialogNumber(dialog, kind.raisedValue) * (1 + percent / 100.0);
  SetDlgItemText(dialog, kind.raisedValue, Format("%7.3f", s.comparisonValue));
  if (kind.raised) kind.raised(dialog, percent);
}

// "Hyväksy": the group's heading and rows printed, its points into the ".rnk" file, and
// its classes ranked.
void AcceptRankingGroup(const RankingDialogKind& kind, Hwnd dialog) {
  RankingStateData& s = RankingState();
  StartRankingGroupPrint();
  // Value and time are taken from the fields, so figures typed over by the user are the ones that
  // count.
  s.comparisonValue = DialogNumber(dialog, kind.raisedValue);
  s.referenceTime = kind.parseReference(GetDlgItemText(dialog, kind.referenceTime));
  const std::vector<uint8_t> group = TickedClassGroup(dialog, kind.unrankedOnly);
  // Collected anew, as the ticks may have changed since the last computation; the heading and the
  // rows both rely on these members.
  CollectGroupMembers(group);
  ListLine heading;
  heading.Blank();
  heading.Put(0, kind.heading(dialog, group));
  heading.PutRight(66, RankingTimeText(s.referenceTime));
  heading.Put(67, "*");
  heading.PutRight(kind.valueRight, Format("%7.3f", s.comparisonValue));
  OutputListLine(-1, heading);
  OutputListText(-1, "");
  if (OpenRnkFileOnce(dialog, kind.section, kind.rnkTitle)) {
    kind.writeRows(dialog, &RankingDialogData().rnk, RankingDialogData().members);
    OutputListText(-1, "");
  }
  // Comes after the rows and uses the bitmap taken above, so the classes marked are those whose
  // members were collected.
  MarkGroupRanked(dialog, group);
  if (kind.accepted) kind.accepted(dialog);
}

}  // namespace

// Returns 1 for a message dealt with and 0 for one left to the default handling. The kind's ids
// are run-time values, hence the chain of comparisons instead of a switch.
LResult RunRankingDialog(const RankingDialogKind& kind, Hwnd dialog, uint32_t message, WParam wParam) {
  if (message == WM_INITDIALOG) {
    // The state and the class boxes must exist before the kind's init, which may tick boxes and
    // compute a first group.
    BeginRankingDialog(dialog, kind.boxColumns, kind.boxMost);
    kind.init(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    EndRankingDialog(dialog, true);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  if (id == kind.raise) {
    RaiseRankingValue(kind, dialog);
  } else if (id == kind.accept) {
    AcceptRankingGroup(kind, dialog);
  } else if (id == IDCANCEL) {
    EndRankingDialog(dialog, true);
  } else {
    // Raise, accept and cancel are caught above, so the kind's callback does not see them.
    return kind.command(dialog, id, wParam) ? 1 : 0;
  }
  return 1;
}

}  // namespace tikora
