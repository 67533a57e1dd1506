/*
 * Lets the operator set how the time list looks: column places, the display font and the colours
 * tied to a row's character. The dialog edits the shared TimeRowLayout and TimeView directly, so a
 * change counts before it is saved, and closing without saving does not take it back. Saving
 * writes the values to the settings file, from which CreateDisplayFont starts when the view has no
 * row height yet. MeasureDisplayFont must follow a change of the view's font, because the width,
 * row height and row count derive from it. Channel colours bypass the dialog and are written as
 * soon as they are chosen.
 */
#include "mainwindow/display_settings.h"

#include <algorithm>
#include <cstdio>

#include "mainwindow/dialog_templates.h"
#include "services/settings.h"
#include "services/app_state.h"
#include "services/status_bar.h"
#include "services/time_list.h"
#include "mainwindow/time_row.h"
#include "mainwindow/time_view.h"
#include "services/fonts.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

// A column's controls have the id base plus the column index, so column 2 has 202, 302, 402 and
// 411. The dialog procedure subtracts the base to get the index back.
constexpr int kCheckBase = 200;
constexpr int kStartBase = 300;
constexpr int kWidthBase = 400;
// Follows directly on the width fields 400 to 408: a tenth column would give its width field the
// id of the first end field.
constexpr int kEndBase = 409;
constexpr int kFaceField = 1197;
constexpr int kCharWidthField = 1373;
constexpr int kShowRow = 378;
constexpr int kSaveChanges = 371;
constexpr int kDone = 223;
constexpr int kChangeFont = 1458;
constexpr int kDefaultRowHeight = 21;
constexpr const char* kDefaultFace = "Courier New";

// In column index order, as Windows-1252 bytes. The fourth literal is split because the 'a' of
// "aika" would otherwise be read as one more hex digit of \xf6.
constexpr const char* kColumnTexts[kTimeRowColumns] = {
    "Lisenssinumero", "Seuran nimilyhenne", "Sarjan tunnus", "L\xe4ht\xf6" "aika", "Kilpailijan nimi",
    "Kilpailunumero", "Maalintulohetki", "Tulos", "Sijoitus"};

DialogTemplate MakeDisplayParamsTemplate() {
  DialogTemplate t;
  t.name = "NAYTON_PARAMETRIT";
  t.caption = "N\xe4ytt\xf6rivin m\xe4\xe4ritt\xe4minen";
  t.cx = 330;
  t.cy = 176;
  t.controls.push_back(Label(-1, "Alku", 102, 4, 28, 9));
  t.controls.push_back(Label(-1, "Leveys", 137, 4, 28, 9));
  t.controls.push_back(Label(-1, "Loppu", 172, 4, 28, 9));
  for (int i = 0; i < kTimeRowColumns; ++i) {
    const int y = 16 + i * 15;
    t.controls.push_back(CheckBox(kCheckBase + i, kColumnTexts[i], 7, y, 90, 12, BS_AUTOCHECKBOX));
    t.controls.push_back(EditBox(kStartBase + i, 100, y, 30, 12, ES_NUMBER));
    t.controls.push_back(EditBox(kWidthBase + i, 135, y, 30, 12, ES_NUMBER));
    // Read-only, since the end is worked out from start and width by ShowEnd.
    t.controls.push_back(EditBox(kEndBase + i, 170, y, 30, 12, ES_READONLY));
  }
  t.controls.push_back(Label(-1,
                             "Tiedot kirjoitetaan riville ylimp\xe4n\xe4 oleva tieto (lisenssi) ensin. Jos siis "
                             "tiedot menev\xe4t p\xe4\xe4llekk\xe4in, t\xe4ss\xe4 n\xe4yt\xf6ss\xe4 alempana oleva "
                             "tieto korvaa aikaisemmin kirjoitetun.",
                             210, 16, 112, 60));
  t.controls.push_back(Label(kFaceField, "", 210, 80, 112, 10));
  t.controls.push_back(Label(-1, "Merkin leveys", 210, 94, 60, 10));
  t.controls.push_back(Label(kCharWidthField, "", 275, 94, 30, 10));
  t.controls.push_back(Button(kShowRow, "&N\xe4yt\xe4 rivi", 210, 110, 55, 14));
  t.controls.push_back(Button(kChangeFont, "&Muuta Fonttia", 268, 110, 55, 14));
  t.controls.push_back(Button(kSaveChanges, "&Talleta muutokset", 210, 130, 113, 14));
  t.controls.push_back(DefaultButton(kDone, "&Valmis", 210, 150, 113, 14));
  return t;
}

// Built on the first call and kept for the program's life, so the pointer given out by
// DisplayParamsDialogTemplate stays valid.
const DialogTemplate& DisplayParamsTemplate() {
  static const DialogTemplate t = MakeDisplayParamsTemplate();
  return t;
}

void RepaintMain() {
  if (Hwnd main = MainWindow()) {
    InvalidateWindow(main);
    UpdateWindow(main);
  }
}

// The layout counts start from 0 and the dialog from 1, so start + width is already the last
// column as the operator counts it: start 18 and width 10 show as 19, 10 and 28.
void ShowEnd(Hwnd dialog, int i) {
  const TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(i)];
  SetDlgItemInt(dialog, kEndBase + i, c.start + c.width);
}

// A column's three fields, filled and shown when it is enabled, else hidden.
void ShowTimeRowColumnControls(int i, Hwnd dialog, bool setCheck) {
  const TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(i)];
  const bool shown = c.enabled != 0;
  // After a click the box already shows its new state, so only the first filling sets it.
  if (setCheck) CheckDlgButton(dialog, kCheckBase + i, shown ? BST_CHECKED : BST_UNCHECKED);
  if (shown) {
    SetDlgItemInt(dialog, kStartBase + i, c.start + 1);
    SetDlgItemInt(dialog, kWidthBase + i, c.width);
    ShowEnd(dialog, i);
  }
  for (int base : {kStartBase, kWidthBase, kEndBase}) ShowDlgItem(dialog, base + i, shown);
}

void SaveDisplayParams(Hwnd dialog) {
  // A missing key removes the whole section, so a column that is no longer ticked leaves no old
  // entry behind; the loop writes back the ticked ones.
  ProfileWriteString("Aikarivi", std::nullopt, std::nullopt, IniPath());
  for (int i = 0; i < kTimeRowColumns; ++i) {
    TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(i)];
    const bool ticked = IsDlgButtonChecked(dialog, kCheckBase + i) == BST_CHECKED;
    c.enabled = ticked ? kColumnShown : 0;
    if (ticked) SaveTimeRowColumn(kTimeRowLetters[i], i);
  }
  const TimeViewData& view = TimeView();
  ProfileWriteString("Oletus", "Rivikorkeus", std::to_string(view.rowHeight), IniPath());
  ProfileWriteString("Oletus", "Kirjasinlaji", view.displayFontFace, IniPath());
  EnableDlgItem(dialog, kSaveChanges, false);
  LoadTimeRowLayout();
  SetDlgItemText(dialog, kFaceField, view.displayFontFace);
}

// Cancelling the chooser leaves the view untouched. The new font must be in the view before
// MeasureDisplayFont, which measures that one, and the width field is filled only after it.
// Nothing goes to the settings file until the operator saves.
void ChangeFont(Hwnd dialog) {
  TimeViewData& view = TimeView();
  Font initial = CreateFixedFont(view.rowHeight, view.charWidth, view.displayFontFace);
  int height = view.rowHeight;
  std::string face = view.displayFontFace;
  Font chosen;
  if (!ChooseFontFor(dialog, &initial, &height, &face, &chosen)) return;
  view.displayFont = chosen;
  view.hasDisplayFont = true;
  view.displayFontFace = chosen.face;
  SetDlgItemText(dialog, kFaceField, view.displayFontFace);
  MeasureDisplayFont();
  SetDlgItemInt(dialog, kCharWidthField, view.charWidth);
  SortTimeRowColumns();
  RepaintMain();
  EnableDlgItem(dialog, kSaveChanges, true);
}

// Takes the field's value, counted from 1, when the field loses focus. Below 19 it is raised to 19
// with a message.
void StartLeft(Hwnd dialog, int i) {
  TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(i)];
  int value = GetDlgItemInt(dialog, kStartBase + i);
  if (value < 19) {
    MessageBox(dialog, "Sarakkeen oltava suurempi kuin 18", "Virhe", MB_OK);
    value = 19;
    SetDlgItemInt(dialog, kStartBase + i, value);
  }
  // Limited before the cast, as the field is one byte: 300 is stored as 198, where 299 would wrap
  // to 43.
  c.start = static_cast<uint8_t>(std::min(value, 199) - 1);
  ShowEnd(dialog, i);
}

// Keeps the end at 199 or below by shortening the width: with start 150, a width of 60 would end
// at 210 and becomes 49. StartLeft stores at most 198, which leaves room for a width of 1.
void WidthLeft(Hwnd dialog, int i) {
  TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(i)];
  int width = std::clamp(GetDlgItemInt(dialog, kWidthBase + i), 1, 254);
  if (c.start + width >= 200) {
    MessageBox(dialog, "Loppusarakkeen oltava pienempi kuin 200", "Virhe", MB_OK);
    width = 199 - c.start;
  }
  SetDlgItemInt(dialog, kWidthBase + i, width);
  c.width = static_cast<uint8_t>(width);
  ShowEnd(dialog, i);
}

LResult DisplayParamsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    CenterWindowOver(dialog, GetOwner(dialog));
    for (int i = 0; i < kTimeRowColumns; ++i) ShowTimeRowColumnControls(i, dialog, true);
    SetDlgItemText(dialog, kFaceField, TimeView().displayFontFace);
    SetDlgItemInt(dialog, kCharWidthField, TimeView().charWidth);
    // Comes last because filling the edit fields can itself send notifications, and the branches
    // below enable the button on them.
    EnableDlgItem(dialog, kSaveChanges, false);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const uint32_t code = HighWord(wParam);
  if (id >= kCheckBase && id < kCheckBase + kTimeRowColumns) {
    const int i = id - kCheckBase;
    EnableDlgItem(dialog, kSaveChanges, true);
    TimeRowLayout().columns[static_cast<size_t>(i)].enabled =
        IsDlgButtonChecked(dialog, id) == BST_CHECKED ? kColumnShown : 0;
    ShowTimeRowColumnControls(i, dialog, false);
    SortTimeRowColumns();
    RepaintMain();
  } else if (id >= kStartBase && id < kStartBase + kTimeRowColumns) {
    if (code == EN_KILLFOCUS) StartLeft(dialog, id - kStartBase);
    EnableDlgItem(dialog, kSaveChanges, true);
    SortTimeRowColumns();
  } else if (id >= kWidthBase && id < kWidthBase + kTimeRowColumns) {
    if (code == EN_KILLFOCUS) WidthLeft(dialog, id - kWidthBase);
    EnableDlgItem(dialog, kSaveChanges, true);
  } else if (id == kShowRow) {
    SortTimeRowColumns();
    // Set before the repaint, so that the painting it causes finds the request.
    TimeView().headerRowRequest = true;
    RepaintMain();
  } else if (id == kChangeFont) {
    ChangeFont(dialog);
  } else if (id == kSaveChanges) {
    SaveDisplayParams(dialog);
  } else if (id == kDone) {
    // An enabled Save button means unsaved changes. Answering No only skips the writing, and
    // IDCANCEL below closes without asking.
    if (IsWindowEnabled(GetDlgItem(dialog, kSaveChanges)) &&
        MessageBox(dialog, "Talletanko muutokset", "Varmistus", MB_YESNO) == IDYES)
      SaveDisplayParams(dialog);
    EndDialog(dialog, 1);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, 1);
  } else {
    return 0;
  }
  return 1;
}

// The character whose colours the row uses: a fixed one for some values of Use(), which must be 0
// to 7, else the row's source. Use 2 gives 'L'; control characters count as a space. The unsigned
// cast keeps bytes above 127 from turning negative.
int SlotCharacter(const TimeEntry* row) {
  static constexpr char kUseChars[8] = {0, '@', 'L', 'V', 'R', 0, 0, 'x'};
  int c = kUseChars[row->Use()] ? kUseChars[row->Use()] : static_cast<unsigned char>(row->source);
  if (c < 32) c = ' ';
  return c;
}

void ChooseForSelectedRow(Hwnd window, int which) {
  const TimeEntry* row = GetTimeEntryAt(TimeView().SelectedRow());
  if (!row) {
    SetStatusText(which ? "N\xe4yt\xf6n taustav\xe4rin vaihto: ei valittua aikaa"
                        : "Tekstin v\xe4rin vaihto: ei valittua aikaa",
                  0);
    return;
  }
  const int c = SlotCharacter(row);
  // Slots start at the space, so 'L' (76) is slot 44; characters above 127 share slot 0 with the
  // space.
  ChooseChannelColour(window, c > 127 ? 0 : c - 32, which);
}

}  // namespace

Font CreateDisplayFont() {
  TimeViewData& view = TimeView();
  Font font;
  // No row height yet means that no font has been measured: the height comes from the settings,
  // and width 0 leaves the width to the font system.
  if (view.rowHeight < 1) {
    font.height = ProfileGetInt("Oletus", "Rivikorkeus", kDefaultRowHeight, IniPath());
    font.width = 0;
  } else {
    font.height = view.rowHeight;
    font.width = view.charWidth;
  }
  // A zero or negative height in the settings file falls back to the default.
  if (font.height < 1) font.height = kDefaultRowHeight;
  font.weight = 400;
  font.pitch = FontPitch::Fixed;
  font.family = FontFamily::Modern;
  font.face = ProfileGetString("Oletus", "Kirjasinlaji", kDefaultFace, IniPath()).substr(0, 32);
  view.displayFontFace = font.face;
  return font;
}

void MeasureDisplayFont() {
  TimeViewData& view = TimeView();
  const TextMetrics m = MeasureFont(view.displayFont);
  // Fonts of normal weight or lighter get one extra pixel per character: an average of 9 gives 10
  // at weight 400 but stays 9 at 700.
  view.charWidth = std::max(1, m.averageCharWidth + (m.weight <= 400 ? 1 : 0));
  // At least 1, because the next line divides by it. A list area 500 high with rows of 21 shows 23
  // whole rows.
  view.rowHeight = std::max(1, m.height + m.externalLeading);
  view.rowsShown = std::max(0, view.listArea.Height()) / view.rowHeight;
}

int ChooseChannelColour(Hwnd owner, int slot, int which) {
  StartupSettingsData& s = StartupSettings();
  slot = std::clamp(slot, 0, kChannelColours - 1);
  auto& target = which == 0 ? s.channelText : s.channelBack;
  ColourRequest request;
  request.owner = owner;
  request.colour = target[static_cast<size_t>(slot)];
  request.customColours = &CustomColours();
  // Cancelling also returns 1, with neither the colours nor the settings file changed.
  if (!ChooseColour(request)) return 1;
  target[static_cast<size_t>(slot)] = request.colour;
  char key[8];
  const char c = static_cast<char>(slot + 32);
  // '=' would end the key in the settings file.
  std::snprintf(key, sizeof key, "'%c'", c == '=' ? '@' : c);
  char value[40];
  // One entry holds both colours of the character, so the unchanged one is written along: text
  // 0xFF on background 0xFFFFFF gives "0x0000FF, 0xFFFFFF".
  std::snprintf(value, sizeof value, "0x%06lX, 0x%06lX", static_cast<unsigned long>(s.channelText[static_cast<size_t>(slot)]),
                static_cast<unsigned long>(s.channelBack[static_cast<size_t>(slot)]));
  ProfileWriteString("Kanavat", key, value, IniPath());
  return 1;
}

void ChooseChannelTextColour(Hwnd window) { ChooseForSelectedRow(window, 0); }
void ChooseChannelBackColour(Hwnd window) { ChooseForSelectedRow(window, 96); }

LParam OpenDisplayParams(Hwnd owner) { return DialogBox(owner, DisplayParamsTemplate(), DisplayParamsDlgProc); }

const DialogTemplate* DisplayParamsDialogTemplate() { return &DisplayParamsTemplate(); }

}  // namespace tikora
