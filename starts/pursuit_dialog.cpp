#include "starts/pursuit_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/competitor_copy.h"
#include "registration/competitor_sheet.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/start_lists.h"
#include "starts/class_caption.h"
#include "starts/class_draw.h"
#include "starts/draw_dialogs.h"
#include "starts/draw_dialog.h"
#include "starts/pursuit.h"
#include "starts/start_parameter_edits.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace pursuit_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kComboFilter = kNoHeader | kNoAuxiliary;
constexpr int32_t kFiveMinutes = 30000;
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

DialogTemplate MakeTemplate() {
  DialogTemplate t{"TAKAAAJO", "Takaa-ajo kilpailut tai l\xe4ht\xf6j\xe4rjestys vanhan tuloksen perusteella", 0, 0, 500, 312, {}};
  auto& c = t.controls;
  c.push_back(ComboBox(kClassCombo, 5, 5, 60, 12));
  c.push_back(Button(kPrevious, "&Edellinen", 70, 4, 50, 14));
  c.push_back(Button(kNext, "&Seuraava", 125, 4, 50, 14));
  c.push_back(CheckBox(kKeepResult, "Tulos summataan yhteistulokseen", 5, 22, 170, 10));
  c.push_back(CheckBox(kCutSeconds, "L\xe4ht\xf6" "aika katkaistaan sekunneiksi", 5, 34, 170, 10));
  c.push_back(CheckBox(kKeepBibs, "L\xe4ht\xf6numeroita ei muuteta", 5, 46, 170, 10));
  c.push_back(Button(kClearPrevious, "&Nollaa ed. tulos", 5, 60, 80, 14));
  c.push_back(Edit(kNoResultCode, 5, 78, 35));
  c.push_back(Button(kMoveNoResult, "Siirr\xe4 virheelliset &XX:aan", 45, 77, 110, 14));
  c.push_back(Edit(kCopyCode, 5, 95, 35));
  c.push_back(Button(kCopyClass, "Tee sarjasta &kopio ", 45, 94, 110, 14));
  c.push_back(RadioButton(kIncomplete, "Tuloksissa on puutteita", 5, 112, 120, 10, WS_DISABLED));
  c.push_back(CheckBox(kDrawn, "Sarja on arvottu", 130, 112, 80, 10, WS_DISABLED));

  c.push_back(Edit(kAthletes, 215, 5, 35, ES_READONLY));
  c.push_back(Text("kilpailijaa", 255, 5, 50));
  c.push_back(Text("Edellisen sarjan suurin numero / viim. l\xe4ht\xf6", 215, 20, 170));
  c.push_back(Edit(kPreviousBib, 390, 20, 40, ES_READONLY));
  c.push_back(Edit(kPreviousEnd, 435, 20, 60, ES_READONLY));
  c.push_back(Text("Aloitusnumero", 215, 35, 110));
  c.push_back(Edit(kFirstBib, 330, 35, 40));
  c.push_back(Text("Ens. l\xe4ht\xf6" "aika", 215, 50, 110));
  c.push_back(Edit(kFirstStart, 330, 50, 60));
  c.push_back(Text("Yhteisl\xe4hd\xf6n aikaraja (mm:ss)", 215, 65, 110));
  c.push_back(Edit(kGapLimit, 330, 65, 40));
  c.push_back(Text("Niiden l\xe4ht\xf6" "aika ero (mm:ss)", 215, 80, 110));
  c.push_back(Edit(kLateOffset, 330, 80, 40));
  c.push_back(Text("Tasav\xe4lil\xe4hd\xf6n l\xe4ht\xf6v\xe4li (sek)", 215, 95, 110));
  c.push_back(Edit(kInterval, 330, 95, 40));
  c.push_back(Text("L\xe4hd\xf6n kesto", 380, 35, 50));
  c.push_back(Edit(kDuration, 435, 35, 60, ES_READONLY));
  c.push_back(GroupBox(kStatic, "L\xe4ht\xf6portit", 398, 50, 97, 58));
  c.push_back(Text("M\xe4\xe4r\xe4", 403, 62, 30));
  c.push_back(Edit(kLanes, 438, 62, 25));
  c.push_back(CheckBox(kSideBySide, "Tulostus rinnan", 403, 77, 88, 10));
  c.push_back(Button(kStartList, "L\xe4ht\xf6lista", 403, 90, 60, 14));

  c.push_back(Button(kPursuit, "&Laske tuloksen perusteella uudet l\xe4ht\xf6" "ajat erolla voittajaan", 215, 112, 280, 14));
  c.push_back(Button(kRebase, "&Siirr\xe4 vain l\xe4ht\xf6" "aikaa (ja numerointia)", 215, 129, 170, 14));
  c.push_back(Button(kEvenInterval, "&Tee kuitenkin tasav\xe4lil\xe4ht\xf6", 215, 146, 170, 14));
  c.push_back(RadioButton(kBestFirst, "Paras ensin", 395, 131, 90, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kBestLast, "Paras viimeisen\xe4", 395, 145, 90, 10));

  c.push_back(Text("Arvontaryhm\xe4, numero, kilpailija", 5, 164, 240));
  c.push_back(ListBox(kLeftList, 5, 177, 240, 112, kPlainList));
  c.push_back(ListBox(kRightList, 255, 177, 240, 112, kPlainList));
  c.push_back(EditBox(kStatus, 5, 294, 420, 12, ES_READONLY));
  c.push_back(DefaultButton(kDone, "&Valmis", 435, 293, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
int32_t TimeField(Hwnd dialog, int id) { return ParseSignedSeconds(GetDlgItemText(dialog, id)) * 100; }
// The first start is a time of day, read as the class sheet reads it.
int32_t FirstStartField(Hwnd dialog) { return ParseTimeOfDay(GetDlgItemText(dialog, kFirstStart), kPrecisionSeconds); }
bool ValidResult(const Competitor& c) { return c.totalTime >= 1 && !(c.flags & kFlagOutOfResults); }

void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kStatus, text); }
void StatusCount(Hwnd dialog, int count, const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %s", count, what);
  Status(dialog, text);
}

std::vector<uint16_t> Collect(int cls, int orderCode) {
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int n = CollectClassOrder(cls, order, orderCode == kOrderPlacing ? kPlaceByTime : kPlaceNone, orderCode);
  order.resize(static_cast<size_t>(std::max(n, 0)));
  return order;
}

void FillList(Hwnd dialog, int listId, const std::vector<uint16_t>& order, bool withStarts) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  for (uint16_t i : order) ListBoxSetItemData(list, ListBoxAddString(list, FormatDrawListRow(i, withStarts ? 1 : 0, true, false)), i);
}

// The right list after a calculation: the class in start order with its start times.
void ShowNewOrder(Hwnd dialog, int cls) {
  PursuitState().order = Collect(cls, kOrderStart);
  FillList(dialog, kRightList, PursuitState().order, true);
}

void ReadLanes(Hwnd dialog) { SetStartLanes(std::max(GetDlgItemInt(dialog, kLanes), 0)); }

void ShowDuration(Hwnd dialog, int cls) {
  PursuitStateData& s = PursuitState();
  s.keepResult = true;
  CheckDlgButton(dialog, kKeepResult, s.keepResult ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kCutSeconds, s.cutToSeconds ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kKeepBibs, DrawSettings().sameBibs ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(dialog, kDuration,
                 SecondsText(MeasureResultSpan(s.order, nullptr, s.drawn, TimeField(dialog, kGapLimit),
                                               TimeField(dialog, kLateOffset))));
}

void ShowClass(Hwnd dialog, int cls) {
  if (cls < 1 || cls > Event().ClassCount()) return;
  PursuitStateData& s = PursuitState();
  EnableDlgItem(dialog, kMoveNoResult, false);
  s.order = Collect(cls, kOrderPlacing);
  const ClassRecord& k = ClassAt(cls);
  SelectClassInCombo(GetDlgItem(dialog, kClassCombo), cls);
  SetClassCaption(dialog, cls, "Takaa-ajo");
  SetDlgItemInt(dialog, kAthletes, k.athletes);
  // Class 1 follows its own first start (the header stands before it, and is not written).
  const ClassRecord& previous = ClassAt(cls - 1);
  const int32_t previousLatest = cls == 1 ? k.firstStart : previous.latestStart;
  const int32_t end = previousLatest >= 1 ? previousLatest : previous.firstStart;
  SetDlgItemText(dialog, kPreviousEnd, SecondsText(end));
  SetDlgItemInt(dialog, kInterval, k.interval);
  int32_t proposed = end / kFiveMinutes * kFiveMinutes;
  while (proposed < previousLatest) proposed += kFiveMinutes;
  SetDlgItemText(dialog, kFirstStart, SecondsText(proposed));
  const int previousBib = cls == 1 ? k.firstNumber : HighestBibInClass(cls - 1);
  SetDlgItemInt(dialog, kPreviousBib, previousBib);
  SetDlgItemInt(dialog, kFirstBib, previousBib > k.firstNumber ? previousBib + 2 : k.firstNumber);
  // A class whose competitors already have results is not drawn for the next race.
  std::vector<uint16_t> without;
  s.drawn = (k.flags[0] & kClassDrawn) != 0;
  for (uint16_t i : s.order) {
    if (ValidResult(CompetitorAt(i)))
      s.drawn = false;
    else
      without.push_back(i);
  }
  FillList(dialog, kRightList, without, false);
  s.moving = !without.empty();
  CheckDlgButton(dialog, kIncomplete, s.moving ? BST_CHECKED : BST_UNCHECKED);
  if (s.moving) {
    StatusCount(dialog, static_cast<int>(without.size()), "kilpailijaa ilman tulosta");
    EnableDlgItem(dialog, kMoveNoResult, true);
  }
  CheckDlgButton(dialog, kDrawn, s.drawn ? BST_CHECKED : BST_UNCHECKED);
  ShowDuration(dialog, cls);
  s.order = Collect(cls, kOrderPlacing);
  FillList(dialog, kLeftList, s.order, false);
}

void ReadOptions(Hwnd dialog) {
  PursuitStateData& s = PursuitState();
  s.cutToSeconds = Checked(dialog, kCutSeconds);
  s.keepResult = Checked(dialog, kKeepResult);
  DrawSettings().sameBibs = Checked(dialog, kKeepBibs);
}

bool RefuseAuxiliary(Hwnd dialog, int cls) {
  if (ClassKindOf(ClassAt(cls)) != kKindAuxiliary) return false;
  Status(dialog, "T\xe4t\xe4 sarjatyyppi\xe4(oheissarja) ei arvota");
  return true;
}

int FirstBibField(Hwnd dialog) { return static_cast<int>(std::strtol(GetDlgItemText(dialog, kFirstBib).c_str(), nullptr, 10)); }

void MarkDrawn(Hwnd dialog, int cls) {
  ClassAt(cls).flags[0] |= kClassDrawn;
  PursuitState().drawn = true;
  CheckDlgButton(dialog, kDrawn, BST_CHECKED);
}

void Pursuit(Hwnd dialog, int cls) {
  if (RefuseAuxiliary(dialog, cls)) return;
  ClassRecord& k = ClassAt(cls);
  if (PursuitState().drawn &&
      MessageBox(dialog, "Uusitaanko arvonta", "Sarja on arvottu", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    Status(dialog, kRedrawDeclined);
    return;
  }
  if (k.athletes == 0) {
    Status(dialog, "Sarjassa ei ole kilpailijoita");
    return;
  }
  Status(dialog, "");
  k.firstStart = FirstStartField(dialog);
  k.firstNumber = static_cast<int16_t>(FirstBibField(dialog));
  ReadOptions(dialog);
  ReadLanes(dialog);
  PursuitStateData& s = PursuitState();
  const int without = ComputePursuitStarts(&s.order, s.cutToSeconds, DrawSettings().sameBibs, s.keepResult, cls,
                                           TimeField(dialog, kGapLimit), TimeField(dialog, kLateOffset));
  if (without > 0) StatusCount(dialog, without, "kilpailijaa ilman tulosta");
  MarkDrawn(dialog, cls);
  EnableDlgItem(dialog, kMoveNoResult, false);
  RecountClass(cls);
  ShowNewOrder(dialog, cls);
}

void EvenInterval(Hwnd dialog, int cls) {
  ClassRecord& k = ClassAt(cls);
  if (k.athletes == 0) {
    Status(dialog, "Sarjassa ei ole osanottajia");
    return;
  }
  Status(dialog, "");
  ReadOptions(dialog);
  k.firstStart = FirstStartField(dialog);
  k.interval = static_cast<int16_t>(std::clamp(GetDlgItemInt(dialog, kInterval), 0, 32767));
  k.firstNumber = static_cast<int16_t>(FirstBibField(dialog));
  ReadLanes(dialog);
  PursuitStateData& s = PursuitState();
  OrderStartsByResult(cls, &s.order, Checked(dialog, kBestFirst), s.cutToSeconds, s.keepResult, DrawSettings().sameBibs);
  MarkDrawn(dialog, cls);
  RecountClass(cls);
  SetDlgItemText(dialog, kDuration, SecondsText(MeasureResultSpan(s.order, nullptr, true, 0, 0)));
  ShowNewOrder(dialog, cls);
}

void Rebase(Hwnd dialog, int cls) {
  ClassRecord& k = ClassAt(cls);
  if (k.athletes == 0) {
    Status(dialog, "Sarjassa ei ole osanottajia");
    return;
  }
  if (RefuseAuxiliary(dialog, cls)) return;
  Status(dialog, "");
  DrawSettings().sameBibs = Checked(dialog, kKeepBibs);
  k.firstStart = FirstStartField(dialog);
  k.firstNumber = static_cast<int16_t>(FirstBibField(dialog));
  ReadLanes(dialog);
  if (RebaseStartTimes(cls, PursuitState().order, DrawSettings().sameBibs) < 0) return;
  MarkDrawn(dialog, cls);
  ShowNewOrder(dialog, cls);
}

void MoveNoResult(Hwnd dialog, int cls) {
  if (PursuitState().drawn) {
    Status(dialog, "Kaikki ilman tulosta");
    return;
  }
  ListBoxResetContent(GetDlgItem(dialog, kRightList));
  PursuitStateData& s = PursuitState();
  const bool move = Checked(dialog, kIncomplete);
  const std::string code = GetDlgItemText(dialog, kNoResultCode).substr(0, 6);
  const int count = MoveNoResultCompetitors(move, cls, &s.order, code);
  if (count > 0) {
    if (move)
      StatusCount(dialog, count, ("kilpailijaa siirretty sarjaan " + code).c_str());
    else
      StatusCount(dialog, count, "kilpailijaa ilman tulosta");
  }
  bool incomplete = false;
  for (uint16_t i : s.order) incomplete = incomplete || CompetitorAt(i).totalTime == 0 || (CompetitorAt(i).flags & kFlagOutOfResults);
  CheckDlgButton(dialog, kIncomplete, incomplete ? BST_CHECKED : BST_UNCHECKED);
  EnableDlgItem(dialog, kMoveNoResult, false);
}

void CopyClass(Hwnd dialog, int cls) {
  std::string code = GetDlgItemText(dialog, kCopyCode).substr(0, 6);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  if (code.size() < 2) {
    Status(dialog, "Tunnus on liian lyhyt");
    return;
  }
  int target = FindClassByCode(code);
  if (target >= 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d=%6.6s", "Sama tunnus on jo", target, ClassCodeField(target).c_str());
    if (MessageBox(dialog, text, "Siihenk\xf6 kopio ?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  } else {
    target = CreateClass(cls, code, 5);
    if (target < 1) return;
    FillClassCombo(GetDlgItem(dialog, kClassCombo), target, kComboFilter);
  }
  std::vector<int> members;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) members.push_back(i);
  for (int i : members)
    if (CopyCompetitorToClass(i, target, 0, false, false) < 0) break;
  Sarjatarkistus();
  ShowClass(dialog, target);
}

void ClearPrevious(Hwnd dialog, int cls) {
  int cleared = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    CompetitorAt(i).penalty = 0;
    ++cleared;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Nollattu %d kilpailijan sakkokentt\xe4(=ed.kisan tulos)", cleared);
  Status(dialog, text);
}

void PrintStartList(Hwnd dialog, int cls) {
  Status(dialog, "");
  ReadLanes(dialog);
  std::vector<uint16_t> order = PursuitState().order;
  order.push_back(kEndOfOrder);
  if (Checked(dialog, kSideBySide))
    PrintStartQueues(-1, cls, order);
  else
    PrintStartQualificationGroups(-1, cls, order);
}

void EditRow(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  EditCompetitor(dialog, static_cast<int>(ListBoxGetItemData(list, row)));
}

void Init(Hwnd dialog) {
  EnableDlgItem(dialog, kMoveNoResult, false);
  DrawSettingsState& d = DrawSettings();
  if (!d.sameBibsLoaded) {
    d.sameBibs = ProfileGetInt("Oletus", "Samatnumerot", 0, Ini()) != 0;
    d.sameBibsLoaded = true;
  }
  SetDlgItemInt(dialog, kLanes, StartLanes());
  CheckRadioButton(dialog, kBestFirst, kBestLast, kBestFirst);
  SetDlgItemInt(dialog, kInterval, Event().Header().interval);
  SetDlgItemText(dialog, kGapLimit, "10.00");
  SetDlgItemText(dialog, kLateOffset, "15.00");
  SetDlgItemText(dialog, kNoResultCode, "XX");
  const int cls = std::max<int>(ListSummary().lastListedClass, 1);
  FillClassCombo(GetDlgItem(dialog, kClassCombo), cls, kComboFilter);
  LoadMissingBibs(0, true);
  ShowClass(dialog, cls);
}

void Close(Hwnd dialog) {
  Sarjatarkistus();
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
  EndDialog(dialog, 0);
}

}  // namespace

PursuitStateData& PursuitState() {
  static PursuitStateData state;
  return state;
}

const DialogTemplate& PursuitTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult PursuitDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  static_assert(kClassCombo == kDrawClassCombo && kPrevious == kDrawPrevious && kNext == kDrawNext && kDone == kDrawDone);
  static constexpr DialogCommand kCommands[] = {
      {kLeftList, [](Hwnd d, int) { EditRow(d, kLeftList); }, 1, LBN_DBLCLK},
      {kRightList, [](Hwnd d, int) { EditRow(d, kRightList); }, 1, LBN_DBLCLK},
      {kPursuit, Pursuit, 1, DialogCommand::kAnyCode, true},
      {kEvenInterval, EvenInterval, 1, DialogCommand::kAnyCode, true},
      {kRebase, Rebase, 1, DialogCommand::kAnyCode, true},
      {kMoveNoResult, MoveNoResult, 1, DialogCommand::kAnyCode, true},
      {kCopyClass, CopyClass, 1, DialogCommand::kAnyCode, true},
      {kClearPrevious, ClearPrevious, 1, DialogCommand::kAnyCode, true},
      {kStartList, PrintStartList, 1, DialogCommand::kAnyCode, true},
  };
  static constexpr DrawDialog kDraw = {Init, Close, ShowClass, [](Hwnd d) { Status(d, ""); }, kCommands};
  return RunDrawDialog(kDraw, dialog, message, wParam, lParam);
}

LParam OpenPursuitDialog(Hwnd owner) { return DialogBox(owner, PursuitTemplate(), PursuitDlgProc); }

}  // namespace tikora
