/*
 * Keeps the table of reader points, fills it from an ini section, ties connections to its slots,
 * and runs two modal dialogs on top of it. The placement dialog edits the readers and a class's
 * lower and upper split limits; the fit dialog lets the operator choose which split point, or the
 * finish, a recorded time belongs to. Each dialog gets a pointer to a state object on its opener's
 * stack, stored as window user data during WM_INITDIALOG. Limits are shown in whole seconds and
 * kept in hundredths, so values are divided or multiplied by 100 on the way. Slot 0 of the table
 * is the finish reader.
 */
#include "devices/reader_points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/settings.h"
#include "services/time_list.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

// Every split point a class can have and the finish row, in columns beside the readers.
constexpr int kPlacementSplitRows = 74;
// The extra row is for the finish, which gives 75 rows.
constexpr int kPlacementRows = kPlacementSplitRows + 1;
constexpr int kPlacementColumnRows = 25;
constexpr int kPlacementColumnWidth = 142;
constexpr int kPlacementRowPitch = 11;
// A point at this distance or beyond is the finish and gets no split row.
constexpr float kFinishDistance = 99999.0f;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// ---- templates ----

DialogTemplate MakePlacementTemplate() {
  // Rounds up: 75 rows at 25 to a column give (75 + 24) / 25 = 3 columns. The width then comes to
  // 144 + 3 * 142 + 4 = 574 units.
  constexpr int columns = (kPlacementRows + kPlacementColumnRows - 1) / kPlacementColumnRows;
  constexpr int below = 28 + kPlacementColumnRows * kPlacementRowPitch + 6;
  DialogTemplate t;
  t.name = "LUKIJASIJOITTELU";
  t.caption = "ECB/ETS-laitteiden sijoittelu radalle";
  t.cx = 144 + columns * kPlacementColumnWidth + 4;
  t.cy = below + 68;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Lukijat: koodi, kanava, aika", 6, 4, 130, 9),
      Label(-1, "Sarja", 144, 6, 30, 9),
      ComboBox(kPlacementClassCombo, 176, 4, 90, 12),
  };
  for (int column = 0; column < columns; ++column) {
    const int x = 144 + column * kPlacementColumnWidth;
    t.controls.push_back(Label(-1, "Matka", x, 18, 40, 9));
    t.controls.push_back(Label(-1, "Lukija", x + 42, 18, 24, 9));
    t.controls.push_back(Label(-1, "Alaraja s", x + 68, 18, 34, 9));
    t.controls.push_back(Label(-1, "Yl\xe4raja s", x + 104, 18, 34, 9));
  }
  // The first reader row is the finish, labelled "Maali", and the rest are numbered from 1. A
  // control's id is its base plus the slot, which is how InitPlacement and SaveReaders find the
  // fields.
  for (int i = 0; i < kReaderPointCount; ++i) {
    const int y = 16 + i * 13;
    char label[16];
    std::snprintf(label, sizeof label, i == 0 ? "Maali" : "%d.", i);
    t.controls.push_back(Label(-1, label, 6, y + 2, 26, 9));
    t.controls.push_back(EditBox(kReaderCodeBase + i, 34, y, 30, 12));
    t.controls.push_back(EditBox(kReaderChannelBase + i, 68, y, 16, 12));
    t.controls.push_back(CheckBox(kReaderTimesBase + i, "Aika", 90, y + 1, 40, 10));
  }
  for (int i = 0; i < kPlacementRows; ++i) {
    // Rows run down a column before the next one starts: row 30 is in column 1 at position 5, so x
    // is 286 and y is 83.
    const int x = 144 + i / kPlacementColumnRows * kPlacementColumnWidth;
    const int y = 28 + i % kPlacementColumnRows * kPlacementRowPitch;
    t.controls.push_back(Label(kPointLabelBase + i, "", x, y + 1, 40, 9));
    t.controls.push_back(EditBox(kPointReaderBase + i, x + 42, y, 24, 10));
    t.controls.push_back(EditBox(kPointLowerBase + i, x + 68, y, 34, 10));
    t.controls.push_back(EditBox(kPointUpperBase + i, x + 104, y, 34, 10));
  }
  const std::vector<ControlTemplate> rest = {
      // The channels under the readers, the split points' columns beside them.
      Label(-1, "Maalin kanavat", 6, 176, 84, 9),
      EditBox(kPlacementFinishSources, 6, 186, 84, 12),
      Label(-1, "V\xe4liaikojen kanavat", 6, 204, 84, 9),
      EditBox(kPlacementSplitSources, 6, 214, 84, 12),
      Button(kPlacementKeep, "&Yll\xe4olevat talteen", 6, 232, 84, 14),
      Button(kPlacementSaveReaders, "&Tallenna lukijoiden koodit ja aikakanavatiedot", 6, below, 260, 14),
      Button(kPlacementCompute, "&Laske v\xe4liaikojen raja-ajat ennustetuista loppuajoista", 6, below + 16, 260, 14),
      Button(kPlacementAccept, "&Hyv\xe4ksy n\xe4yt\xf6n v\xe4liaikarajat sarjan v\xe4liaikarajoiksi", 6, below + 32, 260, 14),
      Label(kPlacementMessage, "", 6, below + 52, 340, 9),
      DefaultButton(kPlacementDone, "&Valmis", t.cx - 62, below + 48, 56, 14),
  };
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

// Every split point F4 can fit (as many as reads are stored at) and the finish, in three
// columns of kFitColumnRows. The columns are as narrow as their texts let them be (a limit
// is whole seconds, a distance "%6.1f km"), so that the dialog with all three fits a
// screen of 1,280 pixels also where the screen draws it larger than its units.
constexpr int kFitRows = kPlacementSplitRows + 1;
// Together with the row count this again gives three columns, so the dialog is 6 + 3 * 186 = 564
// units wide.
constexpr int kFitColumnRows = 25;
constexpr int kFitColumnWidth = 186;

DialogTemplate MakeSplitFitTemplate() {
  constexpr int columns = (kFitRows + kFitColumnRows - 1) / kFitColumnRows;
  DialogTemplate t;
  t.name = "VAIKASOVITUS";
  t.caption = "V\xe4liajan sovitus";
  t.cx = 6 + columns * kFitColumnWidth;
  t.cy = 40 + kFitColumnRows * 12 + 24;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(kPlacementMessage, "", 6, 4, 200, 9),
      Label(-1, "Aika", 6, 16, 30, 9),
      Label(kFitTime, "", 36, 16, 70, 9),
      Label(-1, "Aikaa l\xe4hd\xf6st\xe4", 110, 16, 70, 9),
      Label(kFitElapsed, "", 180, 16, 70, 9),
  };
  // Per column: the point's button, its distance, the split this time would give, and the
  // class's lower and upper limits there.
  struct Cell {
    int x, cx;
  };
  // The offsets count from the column's left edge. The last cell ends at 156 + 28 = 184, just
  // inside the column width of 186, so widening a cell means moving the others or the column.
  constexpr Cell kButton{6, 24}, kDistance{32, 40}, kElapsed{74, 50}, kLower{126, 28}, kUpper{156, 28};
  for (int column = 0; column < columns; ++column) {
    const int x = column * kFitColumnWidth;
    t.controls.push_back(Label(-1, "Piste", x + kButton.x, 30, kButton.cx, 9));
    t.controls.push_back(Label(-1, "Matka", x + kDistance.x, 30, kDistance.cx, 9));
    t.controls.push_back(Label(-1, "V\xe4liaika", x + kElapsed.x, 30, kElapsed.cx, 9));
    t.controls.push_back(Label(-1, "Alaraja", x + kLower.x, 30, kLower.cx, 9));
    t.controls.push_back(Label(-1, "Yl\xe4raja", x + kUpper.x, 30, kUpper.cx, 9));
  }
  for (int i = 0; i < kFitRows; ++i) {
    const int x = i / kFitColumnRows * kFitColumnWidth;
    const int y = 40 + i % kFitColumnRows * 12;
    // The buttons are created hidden, and InitSplitFit shows those that stand for a point. Unused
    // rows therefore offer nothing to press.
    t.controls.push_back(Hidden(Button(kPointReaderBase + i, "", x + kButton.x, y, kButton.cx, 11)));
    t.controls.push_back(Label(kPointLabelBase + i, "", x + kDistance.x, y + 1, kDistance.cx, 9));
    t.controls.push_back(Label(kPointElapsedBase + i, "", x + kElapsed.x, y + 1, kElapsed.cx, 9));
    t.controls.push_back(Label(kPointLowerBase + i, "", x + kLower.x, y + 1, kLower.cx, 9));
    t.controls.push_back(Label(kPointUpperBase + i, "", x + kUpper.x, y + 1, kUpper.cx, 9));
  }
  t.controls.push_back(Button(kPlacementDone, "&Peruuta", t.cx - 62, t.cy - 20, 56, 14));
  return t;
}

// Drops the blanks FormatTime may put in front, so the text starts at the left edge of its label.
// A text of blanks alone is returned as it is.
std::string TimeText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, Clock().defaultPrecision);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? s : s.substr(first);
}

void Say(Hwnd dialog, const char* text) { SetDlgItemText(dialog, kPlacementMessage, text); }

void CentreOverOwner(Hwnd dialog) {
  const Hwnd owner = GetOwner(dialog);
  // A dialog without an owner stays where it was created.
  if (!owner) return;
  const Rect o = GetWindowRect(owner);
  const Rect d = GetWindowRect(dialog);
  // All of it on the screen, measured in the dialog's own units (a screen backend draws a
  // dialog larger than the layer's pixels).
  const Size screen = GetScreenSize();
  const double scale = DialogScreenScale();
  // The farthest left edge that keeps the scaled dialog on the screen: on a 1280 pixel screen a
  // dialog 600 wide at scale 1.5 takes 900, so the limit is 380.
  const int right = screen.cx - static_cast<int>(std::lround(d.Width() * scale));
  const int bottom = screen.cy - static_cast<int>(std::lround(d.Height() * scale));
  int left = o.left + (o.Width() - d.Width()) / 2;
  int top = o.top + (o.Height() - d.Height()) / 2;
  // The limit is skipped when no screen size is known. It is applied before the clamp to 0 below,
  // so a dialog larger than the screen keeps its top left corner visible.
  if (screen.cx > 0) left = std::min(left, right);
  if (screen.cy > 0) top = std::min(top, bottom);
  left = std::max(0, left);
  top = std::max(0, top);
  MoveWindow(dialog, Rect{left, top, left + d.Width(), top + d.Height()});
}

// ---- LUKIJASIJOITTELU ----

struct PlacementState {
  // Classes count from 1; 0 means none is shown.
  int cls = 0;
  std::vector<float> keys;  // the split rows shown, without the finish
};

// Valid only once WM_INITDIALOG has stored the pointer, which is why PlacementProc does that
// before it calls InitPlacement.
PlacementState& Placement(Hwnd dialog) { return *reinterpret_cast<PlacementState*>(GetUserData(dialog)); }

// An empty or non-numeric field reads as 0. `given` tells an empty field from a typed 0, which
// AcceptLimits needs in order to leave blank rows alone.
int Field(Hwnd dialog, int id, bool* given = nullptr) {
  const std::string text = GetDlgItemText(dialog, id);
  if (given) *given = text.find_first_not_of(' ') != std::string::npos;
  return std::atoi(text.c_str());
}

void ShowClassPoints(Hwnd dialog, int cls) {
  PlacementState& state = Placement(dialog);
  state.cls = cls;
  state.keys.clear();
  // All rows are blanked first, because a class with fewer points than the previous one would
  // otherwise leave old rows below its own.
  for (int i = 0; i < kPlacementRows; ++i)
    for (int base : {kPointLabelBase, kPointReaderBase, kPointLowerBase, kPointUpperBase})
      SetDlgItemText(dialog, base + i, "");
  if (cls < 1) return;
  StartupSettingsData& s = StartupSettings();
  std::string splits;
  // Every split point of the class, in distance order as the list keeps them.
  std::vector<float> keys;
  // Split points are recognised by their 'V' node, the kind that also carries the upper limit.
  // Returning true keeps the visit going.
  VisitClassPoints(cls, [&](const PointNode& node) {
    if (node.kind == 'V') keys.push_back(node.key);
    return true;
  });
  const ReaderPointTable& table = ReaderPoints();
  int row = 0;
  for (size_t k = 0; k < keys.size() && row < kPlacementSplitRows; ++k) {
    const float key = keys[k];
    if (key >= kFinishDistance) continue;
    const uint8_t code = GetClassPointReaderNumber(cls, key, 'V');
    // Turns the reader code stored at the point into a table slot; the first slot with that code
    // wins. Without a match the reader field stays blank.
    for (int slot = 0; slot < kReaderPointCount; ++slot) {
      const ReaderPoint& p = table.points[static_cast<size_t>(slot)];
      if (p.code == 0 || p.code != code) continue;
      // The field shows the slot plus one, so slot 0 appears as 1. AcceptLimits takes the one off
      // again.
      SetDlgItemInt(dialog, kPointReaderBase + row, slot + 1);
      // Each split channel is collected once: readers on E, F and E give "EF".
      if (splits.find(static_cast<char>(p.channel)) == std::string::npos) splits += static_cast<char>(p.channel);
      break;
    }
    // A negative value from the lookup is shown as 0, and hundredths are cut to whole seconds.
    SetDlgItemInt(dialog, kPointLowerBase + row, std::max(0, GetClassPointValue(cls, key, 'A')) / 100);
    SetDlgItemInt(dialog, kPointUpperBase + row, std::max(0, GetClassPointValue(cls, key, 'V')) / 100);
    char label[24];
    std::snprintf(label, sizeof label, "%6.2f km", key);
    SetDlgItemText(dialog, kPointLabelBase + row, label);
    // Pushed only for rows really shown, so that skipped points do not shift the keys against the
    // rows.
    state.keys.push_back(key);
    ++row;
  }
  // Showing a class thus replaces the split channels in the settings in memory with those of its
  // readers, at most 12. The ini keeps its old value until KeepChannels writes it.
  s.splitSources = splits.substr(0, 12);
  // The finish row: the first reader whose channel is a finish channel.
  for (int slot = 0; slot < kReaderPointCount; ++slot) {
    const ReaderPoint& p = table.points[static_cast<size_t>(slot)];
    if (p.code != 0 && s.finishSources.find(static_cast<char>(p.channel)) != std::string::npos) {
      SetDlgItemInt(dialog, kPointReaderBase + row, slot + 1);
      break;
    }
  }
  // After the loop `row` is one past the last split, which makes it the finish row that
  // ComputeLimits finds through keys.size().
  SetDlgItemText(dialog, kPointLabelBase + row, "MAALI");
  SetDlgItemText(dialog, kPlacementSplitSources, s.splitSources);
  // Has to come after the fields are filled: an EN_CHANGE raised by that makes PlacementProc
  // enable Accept, and the dialog would look edited before the operator touched it.
  EnableDlgItem(dialog, kPlacementSaveReaders, false);
  EnableDlgItem(dialog, kPlacementAccept, false);
}

void InitPlacement(Hwnd dialog) {
  CentreOverOwner(dialog);
  const Hwnd combo = GetDlgItem(dialog, kPlacementClassCombo);
  EventData& e = Event();
  for (int c = 1; c <= e.ClassCount(); ++c) {
    const auto& code = ClassAt(c).code;
    // The class code is a fixed array that may have no terminator when full, so strnlen bounds its
    // length.
    const int at = ComboAddString(combo, std::string(code.data(), strnlen(code.data(), code.size())));
    // The class number travels as item data, so the selection handler does not depend on the row's
    // position.
    ComboSetItemData(combo, at, c);
  }
  SetDlgItemText(dialog, kPlacementFinishSources, StartupSettings().finishSources);
  const ReaderPointTable& table = ReaderPoints();
  for (int i = 0; i < kReaderPointCount; ++i) {
    const ReaderPoint& p = table.points[static_cast<size_t>(i)];
    // An unused slot leaves its fields empty, and SaveReaders later reads an empty code as 0 and
    // skips it.
    if (p.code == 0) continue;
    SetDlgItemInt(dialog, kReaderCodeBase + i, p.code);
    SetDlgItemText(dialog, kReaderChannelBase + i, std::string(1, static_cast<char>(p.channel)));
    CheckDlgButton(dialog, kReaderTimesBase + i, p.times == 'Y');
  }
  // Filling the reader fields can enable the save button through EN_CHANGE, so it is turned off
  // again before the operator gets the dialog.
  EnableDlgItem(dialog, kPlacementSaveReaders, false);
  EnableDlgItem(dialog, kPlacementAccept, false);
  if (e.ClassCount() >= 1) {
    ComboSetCurSel(combo, 0);
    ShowClassPoints(dialog, 1);
  }
}

void KeepChannels(Hwnd dialog) {
  StartupSettingsData& s = StartupSettings();
  // The finish keeps at most 4 channel letters and the splits at most 12; longer input is cut,
  // both in the settings and in the ini.
  s.finishSources = GetDlgItemText(dialog, kPlacementFinishSources).substr(0, 4);
  std::string splits = GetDlgItemText(dialog, kPlacementSplitSources);
  if (splits.size() > 20) splits.resize(20);
  s.splitSources = splits.substr(0, 12);
  ProfileWriteString("Maali", "Portti", s.finishSources, Ini());
  ProfileWriteString("V\xe4liaikakohta", "Portti", s.splitSources, Ini());
  Say(dialog, "Maalin ja v\xe4liakojen kanavatunnukset ovat tallessa.");
}

void SaveReaders(Hwnd dialog) {
  const std::string ini = Ini();
  // Writing with no key removes the whole section, so a reader cleared in the dialog does not
  // survive as an old line.
  ProfileWriteString("ecbcode", std::nullopt, std::nullopt, ini);
  StartupSettingsData& s = StartupSettings();
  for (int i = 0; i < kReaderPointCount; ++i) {
    const int code = Field(dialog, kReaderCodeBase + i);
    // An empty field reads as 0 and is skipped here too, so clearing the code is how a reader is
    // removed.
    if (code < 1 || code > 255) continue;
    std::string channel = GetDlgItemText(dialog, kReaderChannelBase + i);
    // Only the first character counts as the channel. An empty field or a character below '0'
    // gives channel E.
    const char letter = channel.empty() || channel[0] < '0' ? 'E' : channel[0];
    char key[24], value[24];
    // The finish key starts with 'M', which is how LoadReaderPoints knows it; the others become
    // "Lukija_1", "Lukija_2" and so on.
    std::snprintf(key, sizeof key, i == 0 ? "Maalilukija_%d" : "Lukija_%d", i);
    // Code 57 on channel F with the box checked is written as "57;FY", and as "57;FN" without it.
    std::snprintf(value, sizeof value, "%d;%c%c", code, letter, IsDlgButtonChecked(dialog, kReaderTimesBase + i) ? 'Y' : 'N');
    ProfileWriteString("ecbcode", key, value, ini);
    // A split reader's new channel is added to the settings, so its times count as splits, while
    // there is room within 12 letters. The finish reader at index 0 is left out.
    if (i > 0 && s.splitSources.find(letter) == std::string::npos && s.splitSources.size() < 12) s.splitSources += letter;
  }
  SetDlgItemText(dialog, kPlacementSplitSources, s.splitSources);
  // The table is rebuilt from what was just written, so it follows the same parsing as at any
  // other load.
  LoadReaderPoints("ecbcode");
  EnableDlgItem(dialog, kPlacementSaveReaders, false);
}

// Assumes an even pace over the whole distance. With 10 km and finish times of 1500 and 3000
// seconds, a point at 4 km gets limits of 600 and 1200 seconds.
void ComputeLimits(Hwnd dialog) {
  const PlacementState& state = Placement(dialog);
  if (state.cls < 1) return Say(dialog, "Ei valittua sarjaa.");
  const float distance = ClassAt(state.cls).distance;
  // A distance below 1 is taken as unknown; without this check a zero distance would give a zero
  // speed to divide by.
  if (distance < 1.0f) return Say(dialog, "Ei tiedet\xe4 matkaa.");
  if (state.keys.empty()) return Say(dialog, "Ei v\xe4liaikapisteit\xe4.");
  const int finishRow = static_cast<int>(state.keys.size());
  const int fastest = Field(dialog, kPointLowerBase + finishRow);
  const int slowest = Field(dialog, kPointUpperBase + finishRow);
  // Both finish times are needed, and an empty field reads as 0. The check also keeps the
  // divisions below from dividing by zero.
  if (fastest <= 0 || slowest <= 0)
    return Say(dialog, "Ei saatu laskettua nopeutta, aseta maalin kohdalle loppuaikaennusteet");
  const double fast = distance / fastest, slow = distance / slowest;
  for (size_t i = 0; i < state.keys.size(); ++i) {
    SetDlgItemInt(dialog, kPointLowerBase + static_cast<int>(i), static_cast<int>(std::lround(state.keys[i] / fast)));
    SetDlgItemInt(dialog, kPointUpperBase + static_cast<int>(i), static_cast<int>(std::lround(state.keys[i] / slow)));
  }
  // The results are only proposals in the fields; nothing reaches the class until AcceptLimits
  // runs.
  EnableDlgItem(dialog, kPlacementAccept, true);
}

void AcceptLimits(Hwnd dialog) {
  const PlacementState& state = Placement(dialog);
  if (state.cls < 1) return Say(dialog, "Ei valittua sarjaa.");
  const ReaderPointTable& table = ReaderPoints();
  for (size_t i = 0; i < state.keys.size(); ++i) {
    const int row = static_cast<int>(i);
    bool lowerGiven = false, upperGiven = false, readerGiven = false;
    const int lower = Field(dialog, kPointLowerBase + row, &lowerGiven);
    const int upper = Field(dialog, kPointUpperBase + row, &upperGiven);
    const int reader = Field(dialog, kPointReaderBase + row, &readerGiven);
    // A row with no lower limit is passed over and its stored nodes stay unchanged.
    if (!lowerGiven) continue;
    // Stops at the first row without a valid reader. Rows before it are already stored, and Accept
    // stays enabled so the operator can complete the row and press it again.
    if (!readerGiven || reader < 1 || reader > kReaderPointCount) return Say(dialog, "Ei jatketa, lukijan tieto puuttuu.");
    const ReaderPoint& p = table.points[static_cast<size_t>(reader - 1)];
    // A limit is stored together with the reader's channel and code, so a slot without a code
    // cannot supply one and the row is skipped.
    if (p.code == 0) continue;
    const float key = state.keys[i];
    // Seconds become hundredths: 600 typed is stored as 60000. The lower limit goes to the 'A'
    // node and the upper to the 'V' node; with the upper field blank the 'V' node is not written.
    SetClassPointNode(state.cls, key, static_cast<uint32_t>(lower) * 100, 'A', p.channel, p.code);
    if (upperGiven) SetClassPointNode(state.cls, key, static_cast<uint32_t>(upper) * 100, 'V', p.channel, p.code);
  }
  Say(dialog, "Sarjan v\xe4liaikaennusteet p\xe4ivitetty.");
  EnableDlgItem(dialog, kPlacementAccept, false);
}

LResult PlacementProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetUserData(dialog, lParam);
      InitPlacement(dialog);
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (id == kPlacementClassCombo && code == CBN_SELCHANGE) {
        const Hwnd combo = GetDlgItem(dialog, kPlacementClassCombo);
        ShowClassPoints(dialog, static_cast<int>(ComboGetItemData(combo, ComboGetCurSel(combo))));
        return 0;
      }
      // Edit changes are sorted by id range into limits and readers, and each enables the button
      // that saves it. The two channel fields fall in neither range; KeepChannels saves them.
      if (code == EN_CHANGE) {
        if ((id >= kPointReaderBase && id < kPointReaderBase + kPlacementRows) ||
            (id >= kPointLowerBase && id < kPointLowerBase + kPlacementRows) ||
            (id >= kPointUpperBase && id < kPointUpperBase + kPlacementRows))
          EnableDlgItem(dialog, kPlacementAccept, true);
        if ((id >= kReaderCodeBase && id < kReaderCodeBase + kReaderPointCount) ||
            (id >= kReaderChannelBase && id < kReaderChannelBase + kReaderPointCount))
          EnableDlgItem(dialog, kPlacementSaveReaders, true);
        return 0;
      }
      // A reader's check box sends no EN_CHANGE, so its click is caught here to mark the readers
      // as changed.
      if (id >= kReaderTimesBase && id < kReaderTimesBase + kReaderPointCount) {
        EnableDlgItem(dialog, kPlacementSaveReaders, true);
        return 0;
      }
      switch (id) {
        case kPlacementKeep: KeepChannels(dialog); return 0;
        case kPlacementSaveReaders: SaveReaders(dialog); return 0;
        case kPlacementCompute: ComputeLimits(dialog); return 0;
        case kPlacementAccept: AcceptLimits(dialog); return 0;
        case kPlacementDone:
        case IDCANCEL:
          // The two buttons serve as the flags for unsaved changes. Answering Yes saves nothing by
          // itself: the dialog stays open so the operator can press the save button wanted. No
          // closes it and drops the changes.
          if (IsWindowEnabled(GetDlgItem(dialog, kPlacementSaveReaders)) ||
              IsWindowEnabled(GetDlgItem(dialog, kPlacementAccept))) {
            Say(dialog, "Klikkaa tallennusnappia/nappeja.");
            if (MessageBox(dialog, "Haluatko tallettaa muuttuneet tiedot ?", "Varmistus", MB_YESNO) == IDYES) return 0;
          }
          EndDialog(dialog, 0);
          return 0;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// ---- VAIKASOVITUS ----

struct FitRequest {
  // The request borrows the time row and the distances; both belong to the caller of
  // ChooseSplitPoint and must last until the dialog closes.
  TimeEntry* row;
  std::span<const float> distances;
  int rows = 0;  // the buttons shown, the finish's included
};

void InitSplitFit(Hwnd dialog, FitRequest& request) {
  CentreOverOwner(dialog);
  const int competitor = request.row->competitor;
  const Competitor& c = CompetitorAt(competitor);
  SetDlgItemText(dialog, kPlacementMessage, std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32))));
  const TimeValue t = GetTimeEntryHundredths(request.row);
  const TimeValue start = GetStartTime(competitor);
  SetDlgItemText(dialog, kFitTime, TimeText(t));
  SetDlgItemText(dialog, kFitElapsed, TimeText(t - start));
  // At most 74 split points are shown, so one row is left for the finish.
  const int points = std::min<int>(static_cast<int>(request.distances.size()), kFitRows - 1);
  char text[24];
  for (int i = 0; i < points; ++i) {
    const float key = request.distances[static_cast<size_t>(i)];
    // The ampersand makes the digit after it the button's access key.
    std::snprintf(text, sizeof text, "&%d", i + 1);
    SetDlgItemText(dialog, kPointReaderBase + i, text);
    ShowDlgItem(dialog, kPointReaderBase + i, true);
    std::snprintf(text, sizeof text, "%6.1f km", key);
    SetDlgItemText(dialog, kPointLabelBase + i, text);
    uint32_t node = 0;
    // The value looked up only decides whether the row gets a text; what is shown is the split
    // this time would give, not the competitor's stored one.
    if (GetCompetitorPointValue(c, key, 'V', &node) != 0) SetDlgItemText(dialog, kPointElapsedBase + i, TimeText(t - start));
    SetDlgItemInt(dialog, kPointLowerBase + i, std::max(0, GetClassPointValue(c.classIndex, key, 'A')) / 100);
    SetDlgItemInt(dialog, kPointUpperBase + i, std::max(0, GetClassPointValue(c.classIndex, key, 'V')) / 100);
  }
  // The finish is a choice of its own, never taken for the operator.
  SetDlgItemText(dialog, kPointReaderBase + points, "&M");
  ShowDlgItem(dialog, kPointReaderBase + points, true);
  SetDlgItemText(dialog, kPointLabelBase + points, "MAALI");
  // Unlike the split rows, the finish row shows the total time the competitor already has, and
  // stays blank without one.
  if (c.totalTime > 0) SetDlgItemText(dialog, kPointElapsedBase + points, TimeText(c.totalTime));
  // SplitFitProc uses this count both to accept button ids and to tell the finish button, so it
  // must match the rows shown.
  request.rows = points + 1;
}

LResult SplitFitProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetUserData(dialog, lParam);
      InitSplitFit(dialog, *reinterpret_cast<FitRequest*>(lParam));
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const FitRequest& request = *reinterpret_cast<FitRequest*>(GetUserData(dialog));
      if (id >= kPointReaderBase && id < kPointReaderBase + request.rows) {
        const int i = id - kPointReaderBase;
        // The finish row's button stands for the finish whatever the count shown.
        EndDialog(dialog, i == request.rows - 1 ? static_cast<LParam>(request.distances.size()) : i);
        return 0;
      }
      // Cancelling returns -1, the same value ChooseSplitPoint gives when there is nothing to
      // choose for.
      if (id == kPlacementDone || id == IDCANCEL) EndDialog(dialog, -1);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

ReaderPointTable& ReaderPoints() {
  // One table for the whole program, created on first use.
  static ReaderPointTable table;
  return table;
}

int LoadReaderPoints(const std::string& section) {
  ReaderPointTable& table = ReaderPoints();
  // A load resets every slot, connections included, and `inUse` goes back to 0. Connections have
  // to be added again with AddReaderConnection before FindReaderPoint finds anything.
  for (ReaderPoint& p : table.points) {
    p.code = 0;
    p.channel = 'E';
    p.times = 'Y';
    p.connection = -1;
  }
  table.inUse = 0;
  const std::string ini = Ini();
  int next = 1;
  for (const std::string& key : ProfileKeys(section, ini)) {
    const std::string value = ProfileGetString(section, key, "", ini);
    if (value.size() < 2) continue;
    const long code = std::strtol(value.c_str(), nullptr, 10);
    if (code < 1 || code > 255) continue;
    // The finish reader is told by the key's first letter, M or m, and goes to slot 0 wherever it
    // stands in the section.
    const bool finish = !key.empty() && (key[0] == 'M' || key[0] == 'm');
    // Once the slots are taken further split readers are dropped, but the loop goes on because a
    // finish key may still follow.
    if (!finish && next >= kReaderPointCount) continue;
    // Split readers fill the slots in the order of their keys, and the number in the key is not
    // used: with only "Lukija_1" and "Lukija_3" present they get slots 1 and 2.
    ReaderPoint& p = table.points[static_cast<size_t>(finish ? 0 : next++)];
    p.code = static_cast<uint8_t>(code);
    size_t at = value.find(';');
    // Without a semicolon the position is the end of the text, so "57" alone gives channel E with
    // times on. In "57;FY" it is 3, the F.
    at = at == std::string::npos ? value.size() : at + 1;
    if (at < value.size() && value[at] == ' ') ++at;
    p.channel = at < value.size() && value[at] >= '0' ? static_cast<uint8_t>(value[at]) : 'E';
    // Only an 'N' straight after the channel turns the times off; a missing or different letter
    // leaves them on.
    p.times = at + 1 < value.size() && value[at + 1] == 'N' ? 'N' : 'Y';
  }
  // One more than the number of split readers loaded, so an empty section returns 1.
  return next;
}

// Takes the first slot without a connection, whatever reader code it holds, and returns its index.
// Returns -1 when every slot is taken.
int AddReaderConnection(int connection, uint32_t handle) {
  ReaderPointTable& table = ReaderPoints();
  for (int i = 0; i < kReaderPointCount; ++i) {
    ReaderPoint& p = table.points[static_cast<size_t>(i)];
    if (p.connection != -1) continue;
    p.connection = connection;
    p.handle = handle;
    // A high-water mark that RemoveReaderConnection does not lower, so slots above a freed one are
    // still searched.
    table.inUse = std::max(table.inUse, i + 1);
    return i;
  }
  return -1;
}

int RemoveReaderConnection(int slot) {
  if (slot < 0 || slot >= kReaderPointCount) return -1;
  // Only the connection is cleared. The slot's code, channel and handle stay, and the next
  // AddReaderConnection may take the slot.
  ReaderPoints().points[static_cast<size_t>(slot)].connection = -1;
  return 0;
}

int FindReaderPoint(int code) {
  const ReaderPointTable& table = ReaderPoints();
  // Only slots below `inUse` are searched, so a configured code is not found until a connection
  // has been added at its slot or a later one.
  for (int i = 0; i < table.inUse && i < kReaderPointCount; ++i)
    if (table.points[static_cast<size_t>(i)].code == code) return i;
  return -1;
}

const DialogTemplate& ReaderPlacementTemplate() {
  static const DialogTemplate t = MakePlacementTemplate();
  return t;
}

const DialogTemplate& SplitFitTemplate() {
  static const DialogTemplate t = MakeSplitFitTemplate();
  return t;
}

LResult OpenReaderPlacementDialog(Hwnd owner) {
  // The state can live on the stack because DialogBox returns only after the dialog has closed.
  PlacementState state;
  DialogBox(owner, ReaderPlacementTemplate(), PlacementProc, reinterpret_cast<LParam>(&state));
  return 0;
}

int ChooseSplitPoint(Hwnd owner, TimeEntry* row, std::span<const float> distances) {
  // A row without a competitor has no class or start time to compare with, so the dialog is not
  // opened and the result is -1, as for a cancel.
  if (!row || row->competitor < 0) return -1;
  FitRequest request{row, distances};
  // The result is an index into `distances`, distances.size() for the finish, or -1, so the caller
  // must test for the last two before indexing.
  return static_cast<int>(DialogBox(owner, SplitFitTemplate(), SplitFitProc, reinterpret_cast<LParam>(&request)));
}

}  // namespace tikora
