#include "disciplines/moose_entry.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/time_value.h"
#include "core/text_utils.h"
#include "results/correct_estimates_text.h"
#include "results/moose_scoring.h"
#include "services/app_state.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"
#include "results/list_line.h"

namespace tikora {

using namespace platform;

MooseEntryStateData& MooseEntryState() {
  static MooseEntryStateData state;
  return state;
}

std::string CompetitionFilePath() {
  const Hwnd main = MainWindow();
  return main ? GetWindowText(main) : std::string();
}

namespace {

int MethodOf(const Competitor& c) {
  if (c.classIndex < 0 || c.classIndex >= Event().MaxClasses()) return kMooseNone;
  return (ClassAt(c.classIndex).flags[2] & kClassPointsMethodMask) >> 5;
}

std::string NameOf(const Competitor& c) {
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}
std::string ClubOf(const Competitor& c) {
  return std::string(c.club.data(), static_cast<size_t>(TrimmedLength(c.club.data(), 36)));
}

std::string TimeText(TimeValue t) {
  char buffer[kTimeTextSize];
  FormatTime(buffer, t, Clock().defaultPrecision);
  return buffer;
}

void Focus(Hwnd dialog, int id) {
  Hwnd field = GetDlgItem(dialog, id);
  SetFocus(field);
  EditSetSel(field, 0, -1);
}

// The correct pair a competitor's estimates at the control are scored against.
void CorrectPairOf(const Competitor& c, int control, int* c1, int* c2) {
  const int n = control == 0 ? c.firControl : c.secControl;
  if (n != 0) {
    *c1 = GetCorrectEstimate1(n);
    *c2 = GetCorrectEstimate2(n);
    return;
  }
  const ClassRecord& cls = ClassAt(c.classIndex);
  *c1 = cls.correctEstimates[static_cast<size_t>(control)];
  *c2 = cls.correctEstimates[static_cast<size_t>(control + 2)];
}

// ---- HIRVIARVIOT ----

void EstStatus(Hwnd dialog, std::string_view first, std::string_view second = {}) {
  SetDlgItemText(dialog, kEstStatus1, first);
  SetDlgItemText(dialog, kEstStatus2, second);
}

void TableChanged(Hwnd dialog) { EnableDlgItem(dialog, kEstSave, true); }

int SelectedControl(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kEstList);
  const int at = ListBoxGetCurSel(list);
  return at < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, at));
}

void ShowControlUse(Hwnd dialog) {
  int n = 0;
  if (IsDlgButtonChecked(dialog, kEstFirstBox) == BST_CHECKED) {
    n = GetDlgItemInt(dialog, kEstFirstControl);
  } else if (IsDlgButtonChecked(dialog, kEstSecondBox) == BST_CHECKED) {
    n = GetDlgItemInt(dialog, kEstSecondControl);
  } else {
    EstStatus(dialog, "Ei rastittu kumpaakaan");
    return;
  }
  if (n < 1) {
    EstStatus(dialog, "Nolla rastia ei haeta");
    return;
  }
  int count = 0, lowBib = INT_MAX, highBib = INT_MIN;
  int32_t earliest = INT32_MAX, latest = INT32_MIN;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.firControl != n && c.secControl != n) continue;
    ++count;
    lowBib = std::min<int>(lowBib, c.bib);
    highBib = std::max<int>(highBib, c.bib);
    earliest = std::min(earliest, c.startTime);
    latest = std::max(latest, c.startTime);
  }
  if (count == 0) {
    EstStatus(dialog, Format("Rasti %d ei ole k\xe4yt\xf6ss\xe4", n));
    return;
  }
  EstStatus(dialog, Format("Rastin %d k\xe4ytt\xf6 alkaa nro:%d, aika:%s", n, lowBib, TimeText(earliest).c_str()),
            Format("p\xe4\xe4ttyen nro:%d, l\xe4ht\xf6" "aika:%s, %d kpl", highBib, TimeText(latest).c_str(), count));
}

void ChooseLine(Hwnd dialog) {
  const int n = SelectedControl(dialog);
  if (n < 1 || n >= kEstimateControls) return;
  const auto& pair = CorrectEstimates().pairs[static_cast<size_t>(n)];
  SetDlgItemText(dialog, kEstPair, Format("%d, %d", pair[0], pair[1]));
  ShowControlUse(dialog);
}

void AddPair(Hwnd dialog) {
  int a = 0, b = 0;
  if (ParseNumberPair(GetDlgItemText(dialog, kEstPair), &a, &b) < 2) {
    EstStatus(dialog, "Oikeat arviot puuttuvat");
    return;
  }
  Hwnd list = GetDlgItem(dialog, kEstList);
  int n = GetDlgItemInt(dialog, kEstNumber);
  if (n < 1 || n >= kEstimateControls) {
    const int lines = ListBoxGetCount(list);
    if (lines < 0) {
      EstStatus(dialog, "Outo ongelma !!");
      return;
    }
    n = lines > 0 ? static_cast<int>(ListBoxGetItemData(list, lines - 1)) + 1 : 0;
  }
  if (n < 1 || n >= kEstimateControls) {
    EstStatus(dialog, "Lukum\xe4\xe4r\xe4ongelma !!");
    return;
  }
  CorrectEstimates().pairs[static_cast<size_t>(n)] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
  FormatCorrectEstimates(list, n);
  EstStatus(dialog, "Arvio lis\xe4tty");
  SetDlgItemInt(dialog, kEstNumber, n + 1);
  TableChanged(dialog);
}

void ChangePair(Hwnd dialog) {
  const int n = SelectedControl(dialog);
  if (n < 1 || n >= kEstimateControls) {
    EstStatus(dialog, "Ei valittu vaihdettavaa rastia");
    return;
  }
  int a = 0, b = 0;
  if (ParseNumberPair(GetDlgItemText(dialog, kEstPair), &a, &b) < 2) {
    EstStatus(dialog, "Oikeat arviot puuttuvat");
    return;
  }
  CorrectEstimates().pairs[static_cast<size_t>(n)] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
  FormatCorrectEstimates(GetDlgItem(dialog, kEstList), n);
  EstStatus(dialog, "Arvio vaihdettu");
  TableChanged(dialog);
}

void RemovePair(Hwnd dialog) {
  const int n = SelectedControl(dialog);
  if (n < 1 || n >= kEstimateControls) return;
  SetDlgItemInt(dialog, kEstNumber, n);
  CorrectEstimates().pairs[static_cast<size_t>(n)] = {0, 0};
  Hwnd list = GetDlgItem(dialog, kEstList);
  const int at = ListBoxGetCurSel(list);
  const int before = at > 0 ? static_cast<int>(ListBoxGetItemData(list, at - 1)) : -1;
  FormatCorrectEstimates(list, before);
  EstStatus(dialog, "Arvio poistettu");
  TableChanged(dialog);
}

void AssignControls(Hwnd dialog) {
  const bool first = IsDlgButtonChecked(dialog, kEstFirstBox) == BST_CHECKED;
  const bool second = IsDlgButtonChecked(dialog, kEstSecondBox) == BST_CHECKED;
  if (!first && !second) {
    EstStatus(dialog, "Ei rastittu kumpaakaan");
    return;
  }
  const int c1 = GetDlgItemInt(dialog, kEstFirstControl);
  const int c2 = GetDlgItemInt(dialog, kEstSecondControl);
  int low = 0, high = 0;
  if (ParseNumberPair(GetDlgItemText(dialog, kEstBibRange), &low, &high) < 2) {
    EstStatus(dialog, "Kilpailijoiden numerov\xe4li v\xe4\xe4rin", "Anna alkunro, loppunro");
    return;
  }
  if (low > high) {
    EstStatus(dialog, "Kilpailijoiden numerov\xe4li v\xe4\xe4rin", "Pienempi numero ensin");
    return;
  }
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.bib < low || c.bib > high) continue;
    // The estimates are scored against the new control's correct distances at once, as
    // every workstation that is sent the control scores them.
    if (first) {
      c.firControl = static_cast<int16_t>(c1);
      c.firEstPoints = static_cast<int16_t>(MooseEstimatePoints(i, 0));
    }
    if (second) {
      c.secControl = static_cast<int16_t>(c2);
      c.secEstPoints = static_cast<int16_t>(MooseEstimatePoints(i, 1));
    }
    ++count;
  }
  EstStatus(dialog, Format("Rastit %d kilpailijalla", count),
            first && second ? "Molemmat arviorastit" : (first ? "Ensimm\xe4inen arviorasti" : "Toinen arviorasti"));
}

void SaveTable(Hwnd dialog) {
  if (!SaveCorrectEstimates(CompetitionFilePath())) {
    EstStatus(dialog, "Arvioita ei voitu tallettaa");
    return;
  }
  EstStatus(dialog, "Arviot talletettu");
  EnableDlgItem(dialog, kEstSave, false);
}

void CloseEstimates(Hwnd dialog) {
  if (IsWindowEnabled(GetDlgItem(dialog, kEstSave)) &&
      MessageBox(dialog, "Talletetaanko arviomuutokset", "Varmistus", MB_YESNO | MB_ICONQUESTION) == IDYES)
    SaveCorrectEstimates(CompetitionFilePath());
  EndDialog(dialog, 0);
}

// Operator messages come in UTF-8; boxes take the program's code page.
void NoticeToBox(Hwnd owner, const OperatorMessage& m) {
  MessageBox(owner, Utf8ToCp1252(m.text), Utf8ToCp1252(m.caption), MB_OK | MB_ICONSTOP);
}

}  // namespace

LResult CorrectEstimatesProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    LoadCorrectEstimates(CompetitionFilePath(), [dialog](const OperatorMessage& m) { NoticeToBox(dialog, m); });
    int lowest = 0;
    for (int n = 1; n < kEstimateControls && !lowest; ++n)
      if (CorrectEstimates().pairs[static_cast<size_t>(n)][0] > 0) lowest = n;
    FormatCorrectEstimates(GetDlgItem(dialog, kEstList), lowest);
    CheckDlgButton(dialog, kEstFirstBox, BST_CHECKED);
    CheckDlgButton(dialog, kEstSecondBox, BST_CHECKED);
    EnableDlgItem(dialog, kEstSave, false);
    return 1;
  }
  if (message == WM_CLOSE) {
    CloseEstimates(dialog);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const uint32_t code = HighWord(wParam);
  switch (id) {
    case kEstAdd: AddPair(dialog); return 1;
    case kEstChange: ChangePair(dialog); return 1;
    case kEstRemove: RemovePair(dialog); return 1;
    case kEstAssign: AssignControls(dialog); return 1;
    case kEstSave: SaveTable(dialog); return 1;
    case kEstShowUse: ShowControlUse(dialog); return 1;
    case kEstList:
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) ChooseLine(dialog);
      return 1;
    case kEstClose:
    case IDCANCEL: CloseEstimates(dialog); return 1;
    default: return 0;
  }
}

// ---- HIRVET ----

int ShowMooseControl1Entry(Hwnd dialog, int competitor, int fieldId, uint8_t entryFields) {
  const Competitor& c = CompetitorAt(competitor);
  SetDlgItemText(dialog, kMooseShooting1, c.firShooting ? Format("%d", c.firShooting) : "");
  const bool noEstimates = c.firEstimate1 == 0 && c.firEstimate2 == 0;
  SetDlgItemText(dialog, kMooseEstimates1, noEstimates ? "" : Format("%d, %d", c.firEstimate1, c.firEstimate2));
  if (c.firShooting == 0 && (entryFields & kEntryShooting)) fieldId = kMooseShooting1;
  if (noEstimates && (entryFields & kEntryEstimates)) fieldId = kMooseEstimates1;
  return fieldId;
}

int ShowMooseControl2Entry(Hwnd dialog, int competitor, int fieldId, uint8_t entryFields) {
  const Competitor& c = CompetitorAt(competitor);
  SetDlgItemText(dialog, kMooseShooting2, c.secShooting ? Format("%d", c.secShooting) : "");
  const bool noEstimates = c.secEstimate1 == 0 && c.secEstimate2 == 0;
  SetDlgItemText(dialog, kMooseEstimates2, noEstimates ? "" : Format("%d, %d", c.secEstimate1, c.secEstimate2));
  if (c.secShooting == 0 && (entryFields & kEntryShooting)) fieldId = kMooseShooting2;
  if (noEstimates && (entryFields & kEntryEstimates)) fieldId = kMooseEstimates2;
  return fieldId;
}

// The competitor's points as the entry makes them. Only an entry stores them: showing a
// competitor changes nothing of the record (the scoring writes its parts as it adds them
// up). A result faster than the class's best rescored the whole class: that stays.
void ShowMoosePoints(Hwnd dialog, int competitor, int method, bool store) {
  Competitor& c = CompetitorAt(competitor);
  const Competitor shown = c;
  const int16_t best = ClassAt(c.classIndex).orderValue;
  const double total = MooseTotalPoints(competitor, method);
  const int timePoints = c.timePoints;
  if (store)
    c.points = static_cast<float>(total);
  else if (ClassAt(c.classIndex).orderValue == best)
    c = shown;
  SetDlgItemInt(dialog, kMooseTotal, static_cast<int>(total));
  if (method == kMooseWalk) {
    for (int id : {kMooseClassBest, kMooseBasePoints, kMooseUnits, kMooseTimePoints}) SetDlgItemText(dialog, id, "--");
    SetDlgItemText(dialog, kMooseResult, "ei ajanottoa");
    return;
  }
  const ClassRecord& cls = ClassAt(c.classIndex);
  SetDlgItemText(dialog, kMooseResult, c.totalTime > 0 ? TimeText(c.totalTime) : "");
  SetDlgItemInt(dialog, kMooseClassBest, cls.orderValue);
  SetDlgItemInt(dialog, kMooseBasePoints, cls.basePoints);
  SetDlgItemInt(dialog, kMooseUnits, DivideBy1000(c.totalTime));
  SetDlgItemInt(dialog, kMooseTimePoints, timePoints);
}

int SelectEstimatePlace(Hwnd dialog, int listId, int control) {
  if (control == 0) return -1;
  Hwnd list = GetDlgItem(dialog, listId);
  const int at = ListBoxFindString(list, -1, Format("%2d = ", control));
  ListBoxSetCurSel(list, at);
  return control;
}

namespace {

void MooseStatus(Hwnd dialog, std::string_view text) { SetDlgItemText(dialog, kMooseStatus, text); }

int BibCompetitor(Hwnd dialog) {
  const int bib = GetDlgItemInt(dialog, kMooseBib);
  return bib < 1 ? -1 : FindCompetitorByBib(bib, 0);
}

void ShowEntryFields(Hwnd dialog) {
  const uint8_t fields = MooseEntryState().entryFields;
  for (int id : {kMooseEstimates1, kMooseEstimates2}) EnableDlgItem(dialog, id, fields & kEntryEstimates);
  for (int id : {kMooseShooting1, kMooseShooting2}) EnableDlgItem(dialog, id, fields & kEntryShooting);
}

void LayOutByMethod(Hwnd dialog, int method) {
  const bool secondEstimates = method == kMooseDouble || method == kMooseWalk;
  const bool secondShooting = method == kMooseDouble;
  ShowDlgItem(dialog, kMooseEstimates2, secondEstimates);
  ShowDlgItem(dialog, kMooseEstimates2Label, secondEstimates);
  ShowDlgItem(dialog, kMooseShooting2, secondShooting);
  ShowDlgItem(dialog, kMooseShooting2Label, secondShooting);
}

void ShowCompetitor(Hwnd dialog) {
  if (GetDlgItemInt(dialog, kMooseBib) < 1) {
    MooseStatus(dialog, "Anna numero ensin");
    return;
  }
  const int index = BibCompetitor(dialog);
  if (index < 0) {
    MooseStatus(dialog, "Ei kilpailijaa");
    return;
  }
  MooseStatus(dialog, "");
  const Competitor& c = CompetitorAt(index);
  SetDlgItemText(dialog, kMooseName, NameOf(c));
  SetDlgItemText(dialog, kMooseClub, ClubOf(c));
  const int method = MethodOf(c);
  LayOutByMethod(dialog, method);
  uint8_t fields = MooseEntryState().entryFields;
  int field = method == kMooseDouble ? kMooseShooting2 : (method == kMooseWalk ? kMooseEstimates2 : kMooseShooting1);
  if (method == kMooseDouble || method == kMooseWalk)
    field = ShowMooseControl2Entry(dialog, index, field,
                                   method == kMooseWalk ? fields & kEntryEstimates : fields);
  field = ShowMooseControl1Entry(dialog, index, field, fields);
  const int control = field == kMooseEstimates2 ? c.secControl : c.firControl;
  if (SelectEstimatePlace(dialog, kMooseCorrectList, control) < 0) MooseStatus(dialog, "Arviopaikkatieto puuttuu");
  ShowMoosePoints(dialog, index, method, false);
  Focus(dialog, field);
}

void AddLogLine(Hwnd dialog, int competitor, const std::string& text) {
  Hwnd log = GetDlgItem(dialog, kMooseLog);
  const int at = ListBoxInsertString(log, -1, text);
  ListBoxSetItemData(log, at, competitor);
  ListBoxSetTopIndex(log, at);
}

void StoreEstimates(Hwnd dialog, int k) {
  const int index = BibCompetitor(dialog);
  if (index < 0) {
    MooseStatus(dialog, "Ei kilpailijaa");
    return;
  }
  int a = 0, b = 0;
  if (ParseNumberPair(GetDlgItemText(dialog, k == 1 ? kMooseEstimates1 : kMooseEstimates2), &a, &b) < 2) {
    MooseStatus(dialog, "Ei kahta arviolukua");
    return;
  }
  Competitor& c = CompetitorAt(index);
  int16_t& e1 = k == 1 ? c.firEstimate1 : c.secEstimate1;
  int16_t& e2 = k == 1 ? c.firEstimate2 : c.secEstimate2;
  MooseStatus(dialog, "");
  if (a >= 0 && a <= 300)
    e1 = static_cast<int16_t>(a);
  else
    MooseStatus(dialog, "Arvio 1 v\xe4\xe4ri\xe4 lukuja");
  if (b >= 0 && b <= 300)
    e2 = static_cast<int16_t>(b);
  else
    MooseStatus(dialog, "Arvio 2 v\xe4\xe4ri\xe4 lukuja");
  SelectEstimatePlace(dialog, kMooseCorrectList, k == 1 ? c.firControl : c.secControl);
  const int points = MooseEstimatePoints(index, k - 1);
  (k == 1 ? c.firEstPoints : c.secEstPoints) = static_cast<int16_t>(points);
  std::string line = Format("%4d ", c.bib) + NameOf(c) + " arvio";
  if (IsDlgButtonChecked(dialog, kMooseAsErrors) == BST_CHECKED) {
    int c1 = 0, c2 = 0;
    CorrectPairOf(c, k - 1, &c1, &c2);
    line += Format("%d = %d m/", k, e1 - c1) + Format("%d m ", e2 - c2);
  } else {
    line += Format("%d = %d ja %d", k, e1, e2);
  }
  line += Format(" => %d pist.", points);
  AddLogLine(dialog, index, line);
  const int method = MethodOf(c);
  ShowMoosePoints(dialog, index, method, true);
  const bool shooting = MooseEntryState().entryFields & kEntryShooting;
  int next = kMooseBib;
  if (k == 1) {
    if (shooting)
      next = kMooseShooting1;
    else if (method == kMooseWalk || method == kMooseDouble)
      next = kMooseEstimates2;
  } else if (method == kMooseDouble && shooting) {
    next = kMooseShooting2;
  }
  Focus(dialog, next);
}

void StoreShooting(Hwnd dialog, int r) {
  const int index = BibCompetitor(dialog);
  if (index < 0) {
    MooseStatus(dialog, "V\xe4\xe4r\xe4 kilpailija");
    return;
  }
  const int id = r == 1 ? kMooseShooting1 : kMooseShooting2;
  const std::string text = GetDlgItemText(dialog, id);
  if (text.find_first_not_of(" \t") == std::string::npos) {
    MooseStatus(dialog, "Nollatulos annettava 00, ei tyhj\xe4n\xe4");
    return;
  }
  bool ok = false;
  const int value = GetDlgItemInt(dialog, id, &ok);
  if (!ok || value < 0 || value > 100) {
    MooseStatus(dialog, "Ammuntatulos v\xe4\xe4rin, liian iso");
    return;
  }
  MooseStatus(dialog, "");
  Competitor& c = CompetitorAt(index);
  (r == 1 ? c.firShooting : c.secShooting) = static_cast<int16_t>(value);
  AddLogLine(dialog, index,
             Format("%4d ", c.bib) + NameOf(c) + " ammunta" + Format("%d = %d", r, value) +
                 Format(" => %d pist.", value * 6));
  const int method = MethodOf(c);
  ShowMoosePoints(dialog, index, method, true);
  if (r == 1 && method != kMooseNormal) {
    SelectEstimatePlace(dialog, kMooseCorrectList, c.secControl);
    Focus(dialog, kMooseEstimates2);
  } else {
    Focus(dialog, kMooseBib);
  }
}

void EnterPressed(Hwnd dialog) {
  const uint8_t fields = MooseEntryState().entryFields;
  const int focus = GetDlgCtrlID(GetFocus());
  if (focus == kMooseBib) {
    ShowCompetitor(dialog);
  } else if ((focus == kMooseEstimates1 || focus == kMooseEstimates2) && (fields & kEntryEstimates)) {
    StoreEstimates(dialog, focus == kMooseEstimates1 ? 1 : 2);
  } else if ((focus == kMooseShooting1 || focus == kMooseShooting2) && (fields & kEntryShooting)) {
    StoreShooting(dialog, focus == kMooseShooting1 ? 1 : 2);
  } else {
    ListBoxResetContent(GetDlgItem(dialog, kMooseLog));
  }
}

void ToggleEntryField(Hwnd dialog, int box, uint8_t bit) {
  uint8_t& fields = MooseEntryState().entryFields;
  fields = IsDlgButtonChecked(dialog, box) == BST_CHECKED ? fields | bit : fields & ~bit;
  ShowEntryFields(dialog);
}

void LogChosen(Hwnd dialog, bool open) {
  Hwnd log = GetDlgItem(dialog, kMooseLog);
  const int at = ListBoxGetCurSel(log);
  if (at < 0) return;
  const int index = static_cast<int>(ListBoxGetItemData(log, at));
  if (index < 0 || index >= Event().CompetitorCount()) return;
  SetDlgItemInt(dialog, kMooseBib, CompetitorAt(index).bib);
  if (open) {
    EditCompetitor(dialog, index);
    Sarjatarkistus();
  }
  ShowCompetitor(dialog);
}

}  // namespace

LResult MooseScoreEntryProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Focus(dialog, kMooseBib);
    const int loaded = LoadCorrectEstimates(CompetitionFilePath(),
                                            [dialog](const OperatorMessage& m) { NoticeToBox(dialog, m); });
    FormatCorrectEstimates(GetDlgItem(dialog, kMooseCorrectList), 0);
    if (loaded == 0) MooseStatus(dialog, "Ei oikeita arviointituloksia");
    const MooseEntryStateData& s = MooseEntryState();
    CheckDlgButton(dialog, kMooseAsErrors, s.showEstimateErrors ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kMooseUseEstimates, (s.entryFields & kEntryEstimates) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kMooseUseShooting, (s.entryFields & kEntryShooting) ? BST_CHECKED : BST_UNCHECKED);
    ShowEntryFields(dialog);
    return 0;  // the cursor is set
  }
  if (message == WM_CLOSE) {
    MooseEntryState().showEstimateErrors = IsDlgButtonChecked(dialog, kMooseAsErrors) == BST_CHECKED;
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const uint32_t code = HighWord(wParam);
  switch (id) {
    case kMooseEnter: EnterPressed(dialog); return 1;
    case kMooseUseEstimates: ToggleEntryField(dialog, id, kEntryEstimates); return 1;
    case kMooseUseShooting: ToggleEntryField(dialog, id, kEntryShooting); return 1;
    case kMooseBibLabel: Focus(dialog, kMooseBib); return 1;
    case kMooseEstimates1Label: Focus(dialog, kMooseEstimates1); return 1;
    case kMooseShooting1Label: Focus(dialog, kMooseShooting1); return 1;
    case kMooseEstimates2Label: Focus(dialog, kMooseEstimates2); return 1;
    case kMooseShooting2Label: Focus(dialog, kMooseShooting2); return 1;
    case kMooseLog:
      if (code == LBN_SELCHANGE) LogChosen(dialog, false);
      if (code == LBN_DBLCLK) LogChosen(dialog, true);
      return 1;
    case kMooseClose:
    case IDCANCEL:
      MooseEntryState().showEstimateErrors = IsDlgButtonChecked(dialog, kMooseAsErrors) == BST_CHECKED;
      EndDialog(dialog, 0);
      return 1;
    default: return 0;
  }
}

LResult ShowCorrectEstimates(Hwnd window) {
  DialogBox(window, CorrectEstimatesTemplate(), CorrectEstimatesProc);
  return 0;
}

LResult ShowMooseScoreEntry(Hwnd window) {
  DialogBox(window, MooseScoreEntryTemplate(), MooseScoreEntryProc);
  return 0;
}

}  // namespace tikora
