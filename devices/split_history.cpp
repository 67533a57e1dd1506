/*
 * Lets the operator pick classes, columns, a precision and a file in a modal dialog, then writes
 * one semicolon-separated line for each collected competitor of the selected classes. HistoryProc
 * fills the dialog and passes its buttons on to Mark, which changes the selection, or to Write,
 * which reads the controls, walks each selected class in its collected order and appends what
 * WriteSplitHistoryRow returns. Writing also sets a flag on the class record, and two of the
 * selection buttons go by that flag, so their effect depends on earlier runs.
 */
#include "devices/split_history.h"

#include <cstdio>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/file_dialog.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/control_splits.h"
#include "results/placings.h"

namespace tikora {

using namespace platform;

namespace {

// The highest control number tried for a row; the loop counts from 1 and includes this value.
constexpr int kMaxControls = 59;

// The first precision button carries WS_GROUP and so opens the group of three, yet HistoryProc
// still sets their checks itself on a click. The class list takes multiple selections, which Mark
// and Write both count on.
DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "EMIT_HISTO";
  t.caption = "Rastiv\xe4lihistoria";
  t.cx = 300;
  t.cy = 206;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Sarjat", 6, 4, 100, 9),
      ListBox(kHistoClasses, 6, 14, 100, 150, LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER),
      Label(-1, "Merkitse", 112, 4, 60, 9),
      Button(kHistoAll, "&Kaikki", 112, 14, 60, 14),
      Button(kHistoComplete, "&Valmiit", 112, 30, 60, 14),
      Button(kHistoUnwritten, "T&ulostamattomat", 112, 46, 60, 14),
      Label(-1, "Poista", 178, 4, 60, 9),
      Button(kHistoNone, "&Jokainen", 178, 14, 60, 14),
      Button(kHistoIncomplete, "K&esken", 178, 30, 60, 14),
      Button(kHistoWritten, "Tulos&tetut", 178, 46, 60, 14),
      CheckBox(kHistoFromStart, "K.aika", 112, 68, 60, 10),
      CheckBox(kHistoPunchTime, "Leimausaika", 178, 68, 60, 10),
      CheckBox(kHistoRankStart, "K.sija", 112, 80, 60, 10),
      CheckBox(kHistoLeg, "RV.aika", 178, 80, 60, 10),
      CheckBox(kHistoRankLeg, "RV.sija", 112, 92, 60, 10),
      Label(-1, "Tiedosto", 112, 110, 60, 9),
      EditBox(kHistoFile, 112, 120, 182, 12),
      Button(kHistoChooseFile, "&Hae", 112, 136, 60, 14),
      Label(-1, "Tarkkuus", 112, 156, 40, 9),
      RadioButton(kHistoSeconds, "1", 112, 168, 30, 10, WS_GROUP),
      RadioButton(kHistoTenths, "0,1", 146, 168, 34, 10),
      RadioButton(kHistoHundredths, "0,01", 184, 168, 40, 10),
      DefaultButton(IDOK, "&Tulosta n\xe4m\xe4", 112, 186, 80, 14),
      Button(IDCANCEL, "&Sulje", 238, 186, 56, 14),
  };
  return t;
}

// The field's width bounds the text, so the field need not end in a terminator.
std::string Trimmed(const char* field, int width) {
  return std::string(field, static_cast<size_t>(TrimmedLength(field, width)));
}

std::string Compact(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatCompactTime(text, t, precision);
  return text;
}

// Selects or deselects the rows that match: 0 takes every row, 1 the complete classes, -1 the
// incomplete, 2 those not yet written, -2 the written. Rows that don't match keep their state, so
// presses add up: "Kaikki" followed by "Kesken" leaves just the complete classes selected.
void Mark(Hwnd d, bool select, int which) {
  const Hwnd list = GetDlgItem(d, kHistoClasses);
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    // The row's item data holds the class index; the row number itself is no class index, since
    // classes count from 1.
    const ClassRecord& c = ClassAt(static_cast<int>(ListBoxGetItemData(list, row)));
    bool match = true;
    if (which == 1) match = (c.flags[0] & kClassComplete) != 0;
    if (which == -1) match = (c.flags[0] & kClassComplete) == 0;
    if (which == 2) match = (c.flags[1] & kClassFileWritten) == 0;
    if (which == -2) match = (c.flags[1] & kClassFileWritten) != 0;
    if (match) ListBoxSetSel(list, select, row);
  }
}

// Hundredths is also the answer when none of the three buttons is checked.
TimePrecision ChosenPrecision(Hwnd d) {
  if (IsDlgButtonChecked(d, kHistoSeconds)) return kPrecisionSeconds;
  if (IsDlgButtonChecked(d, kHistoTenths)) return kPrecisionTenths;
  return kPrecisionHundredths;
}

// Writes the selected classes and reports the number of lines. A path shorter than two characters
// or a file that can't be opened ends it without a message. The file is opened before the
// selection is looked at, so with no class selected it ends up empty and the report says 0 lines.
void Write(Hwnd d) {
  const std::string path = GetDlgItemText(d, kHistoFile);
  if (path.size() < 2) return;
  // Binary mode keeps each line end a single byte; an existing file is replaced.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  SplitHistoryColumns columns;
  columns.fromStart = IsDlgButtonChecked(d, kHistoFromStart) != 0;
  columns.punchTime = IsDlgButtonChecked(d, kHistoPunchTime) != 0;
  columns.rankStart = IsDlgButtonChecked(d, kHistoRankStart) != 0;
  columns.legTime = IsDlgButtonChecked(d, kHistoLeg) != 0;
  columns.rankLeg = IsDlgButtonChecked(d, kHistoRankLeg) != 0;
  const Hwnd list = GetDlgItem(d, kHistoClasses);
  int lines = 0;
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    if (!ListBoxGetSel(list, row)) continue;
    const int cls = static_cast<int>(ListBoxGetItemData(list, row));
    // One entry more than there are competitors, all preset to 0xFFFF, so that the loop below has
    // an end mark even if the class took in everyone.
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, 0xFFFF);
    const int n = CollectClassOrder(cls, order, 17, (ClassAt(cls).flags[0] & kClassByPoints) ? 8 : 7);
    for (int i = 0; i < n && order[static_cast<size_t>(i)] != 0xFFFF; ++i) {
      const std::string line = WriteSplitHistoryRow(order[static_cast<size_t>(i)], columns, ChosenPrecision(d));
      std::fwrite(line.data(), 1, line.size(), f);
      ++lines;
    }
    // Set once the class has been gone through, even if it gave no lines; Mark reads it for the
    // unwritten and written choices.
    ClassAt(cls).flags[1] = static_cast<uint8_t>(ClassAt(cls).flags[1] | kClassFileWritten);
  }
  std::fclose(f);
  char text[48];
  std::snprintf(text, sizeof text, "Tulostettu %d rivi\xe4", lines);
  MessageBox(d, text, "Tilanne", MB_OK);
}

LResult HistoryProc(Hwnd d, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const Hwnd list = GetDlgItem(d, kHistoClasses);
      for (int c = 1; c <= Event().ClassCount(); ++c) {
        // The row number returned by the list is used for the item data, so the pairing holds
        // wherever the list puts the text.
        const int row = ListBoxAddString(list, Trimmed(ClassAt(c).code.data(), 6));
        ListBoxSetItemData(list, row, c);
      }
      for (int id : {kHistoFromStart, kHistoPunchTime, kHistoRankStart, kHistoLeg, kHistoRankLeg}) CheckDlgButton(d, id, 1);
      // The event's default precision decides which button starts out checked.
      const TimePrecision p = Clock().defaultPrecision;
      CheckDlgButton(d, p == kPrecisionSeconds ? kHistoSeconds : p == kPrecisionTenths ? kHistoTenths : kHistoHundredths, 1);
      return 1;
    }
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kHistoAll: Mark(d, true, 0); return 0;
        case kHistoComplete: Mark(d, true, 1); return 0;
        case kHistoUnwritten: Mark(d, true, 2); return 0;
        case kHistoNone: Mark(d, false, 0); return 0;
        case kHistoIncomplete: Mark(d, false, -1); return 0;
        case kHistoWritten: Mark(d, false, -2); return 0;
        case kHistoChooseFile: {
          std::string name = GetDlgItemText(d, kHistoFile);
          if (AskFileName(d, 1, "csv", "Tulostustiedosto", name, "CSV-tiedosto|*.csv|txt-tiedosto|*.txt|"))
            SetDlgItemText(d, kHistoFile, name);
          return 0;
        }
        case kHistoSeconds:
        case kHistoTenths:
        case kHistoHundredths:
          // One of the three, as the operator clicks it.
          for (const int id : {kHistoSeconds, kHistoTenths, kHistoHundredths})
            CheckDlgButton(d, id, id == static_cast<int>(LowWord(wParam)));
          return 0;
        // The dialog stays open after writing, so another selection can go to another file.
        case IDOK: Write(d); return 0;
        case IDCANCEL: EndDialog(d, 0); return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

// Three fixed fields come first, then up to five for each punched control, in the order of the ifs
// below. Every field ends in a semicolon, the last one too. With all columns on and two punched
// controls the line has 3 + 2 * 5 = 13 fields.
std::string WriteSplitHistoryRow(int competitor, const SplitHistoryColumns& columns, TimePrecision precision) {
  const Competitor& c = CompetitorAt(competitor);
  const TimeValue start = GetStartTime(competitor);
  std::string line = Trimmed(ClassAt(c.classIndex).code.data(), 6) + ";" + Trimmed(c.name.data(), 32) + ";" +
                     Compact(start, precision) + ";";
  for (int k = 1; k <= kMaxControls; ++k) {
    const TimeValue punch = GetControlPunchTime(competitor, k);
    // A time below 1 means no punch: the control adds no fields, not even empty ones, so the
    // number of fields varies between competitors.
    if (punch < 1) continue;
    // A start of 3600000 and a punch at 3612500, in hundredths, give 12500, which is 2 min 5 s.
    const TimeValue fromStart = punch - start;
    const TimeValue leg = GetControlLegTime(competitor, k);
    if (columns.fromStart) line += Compact(fromStart, precision) + ";";
    if (columns.punchTime) line += Compact(punch, precision) + ";";
    // The place is looked up by the time since the start, not by the clock time of the punch, so
    // competitors with different starts can be compared.
    if (columns.rankStart) line += std::to_string(RankControlSplitTime(c.classIndex, fromStart, k)) + ";";
    if (columns.legTime) line += Compact(leg, precision) + ";";
    if (columns.rankLeg) line += std::to_string(RankControlLegTime(c.classIndex, leg, k)) + ";";
  }
  return line + "\n";
}

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const DialogTemplate& SplitHistoryTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

// Returns only when the dialog has been closed, because DialogBox is modal.
LResult OpenSplitHistory(Hwnd owner) {
  DialogBox(owner, SplitHistoryTemplate(), HistoryProc, 0);
  return 0;
}

}  // namespace tikora
