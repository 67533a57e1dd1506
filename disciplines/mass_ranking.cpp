#include "disciplines/mass_ranking.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "disciplines/ranking_dialog_support.h"
#include "disciplines/ranking_points.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"

namespace tikora {

using namespace platform;

MassRankingStateData& MassRankingState() {
  static MassRankingStateData state;
  return state;
}

namespace {

constexpr const char* kSection = "Massaranki";

std::string Ini() { return WorkFilePath("Tikora.ini"); }

}  // namespace

TimeValue ComputeMassReferenceTime(Hwnd list, std::span<const uint16_t> members, int n) {
  if (list) ListBoxResetContent(list);
  int64_t sum = 0;
  int count = 0;
  for (uint16_t m : members) {
    if (m == kEndOfOrder || count >= n) break;
    const Competitor& c = CompetitorAt(m);
    if ((c.flags & kFlagOutOfResults) || c.totalTime < 1) continue;
    if (list) ListBoxInsertString(list, -1, RankingTimeText(c.totalTime) + " " + FieldText(c.name));
    sum += c.totalTime;
    ++count;
  }
  return count > 0 ? static_cast<TimeValue>(sum / count) : 0;
}

int WriteMassRankingRows(Hwnd dialog, FILE** file, std::span<const uint16_t> members) {
  const RankingStateData& s = RankingState();
  int number = 0;
  for (uint16_t m : members) {
    if (m == kEndOfOrder) break;
    Competitor& c = CompetitorAt(m);
    if (c.totalTime < 1) continue;
    const double points = static_cast<double>(s.referenceTime) / c.totalTime * s.comparisonValue;
    ++number;
    std::string row;
    const int length = FormatRnkRow(m, points, &row, true);
    if (length > 0) {
      c.points = static_cast<float>(points);
      if (*file && fwrite(row.data(), 1, row.size(), *file) != row.size()) {
        fclose(*file);
        *file = nullptr;
        MessageBox(dialog, row, "Kirjoitusvirhe", MB_OK | MB_ICONSTOP);
        return -1;
      }
    } else if (length == 0) {
      c.points = 0;
    }
    if (length >= 0) {
      PrintResultListRow(-1, 30, m, c.totalTime, number);
    } else {
      OutputListText(-1, FieldText(c.licence) + " " + FieldText(ClassAt(c.classIndex).code) + " " + FieldText(c.name) +
                             " " + FieldText(c.club) + (length == -1 ? " < Raja" : " Muu virhe"));
    }
  }
  return 0;
}

namespace {

RankingDialogState& D() { return RankingDialogData(); }

std::vector<uint8_t> Ticked(Hwnd dialog) { return TickedClassGroup(dialog, false); }

void Recompute(Hwnd dialog) {
  const std::vector<uint8_t> group = Ticked(dialog);
  D().currentClass = 0;
  for (int cls = 1; cls <= Event().ClassCount() && !D().currentClass; ++cls)
    if (ClassBit(group, cls)) D().currentClass = cls;
  if (!D().currentClass) {
    ListBoxResetContent(GetDlgItem(dialog, kMassList));
    return;
  }
  const int count = CollectGroupMembers(group);
  SetDlgItemInt(dialog, kMassClassCount, count);
  RankingStateData& s = RankingState();
  s.referenceTime = 0;
  s.comparisonValue = 0;
  const TimeValue winner = ComputeMassReferenceTime(0, D().members, 1);
  const int n = std::max(1, static_cast<int>(count * DialogNumber(dialog, kMassSharePercent)) / 100);
  SetDlgItemInt(dialog, kMassTaken, n);
  s.referenceTime = ComputeMassReferenceTime(GetDlgItem(dialog, kMassList), D().members, n);
  SetDlgItemText(dialog, kMassReferenceTime, RankingTimeText(s.referenceTime));
  s.comparisonValue = MassRankingState().base;
  SetDlgItemText(dialog, kMassBaseValue, Format("%7.3f", s.comparisonValue));
  s.comparisonValue += s.comparisonValue * MassRankingState().raisePercent / 100.0;
  SetDlgItemText(dialog, kMassRaisedValue, Format("%7.3f", s.comparisonValue));
  const double winnerPoints = winner > 0 ? static_cast<double>(s.referenceTime) / winner * s.comparisonValue : 0.0;
  SetDlgItemText(dialog, kMassWinnerPoints, Format("%7.3f", winnerPoints));
}

void Next(Hwnd dialog) {
  int current = 0;
  for (int cls = 1; cls <= Event().ClassCount() && !current; ++cls)
    if (!ClassBit(D().ranked, cls) && GetDlgItem(dialog, kClassBoxBase + cls)) current = cls;
  D().currentClass = current;
  if (!current) {
    ListBoxResetContent(GetDlgItem(dialog, kMassList));
    return;
  }
  TickUnrankedGroupOf(dialog, current, IsDlgButtonChecked(dialog, kMassTogether) == BST_CHECKED);
  Recompute(dialog);
}

void Raise(Hwnd dialog) {
  MassRankingStateData& m = MassRankingState();
  m.raisePercent = DialogNumber(dialog, kMassRaisePercent);
  SetDlgItemText(dialog, kMassRaisePercent, Format("%5.1f %c", m.raisePercent, '%'));
  RankingState().comparisonValue = DialogNumber(dialog, kMassRaisedValue) * (1 + m.raisePercent / 100.0);
  SetDlgItemText(dialog, kMassRaisedValue, Format("%7.3f", RankingState().comparisonValue));
}

void Accept(Hwnd dialog) {
  RankingStateData& s = RankingState();
  StartRankingGroupPrint();
  s.comparisonValue = DialogNumber(dialog, kMassRaisedValue);
  s.referenceTime = ParseTime(GetDlgItemText(dialog, kMassReferenceTime), Clock().defaultPrecision);
  ListLine line;
  line.Blank();
  line.Put(0, Format("Ryhm\xe4   %6d kappaletta", GetDlgItemInt(dialog, kMassClassCount)));
  line.PutRight(66, RankingTimeText(s.referenceTime));
  line.Put(67, "*");
  line.PutRight(79, Format("%7.3f", s.comparisonValue));
  OutputListLine(-1, line);
  OutputListText(-1, "");
  const std::vector<uint8_t> group = Ticked(dialog);
  CollectGroupMembers(group);
  if (OpenRnkFileOnce(dialog, kSection, "Massarankipisteet t\xe4st\xe4 kilpailusta")) {
    WriteMassRankingRows(dialog, &D().rnk, D().members);
    OutputListText(-1, "");
  }
  MarkGroupRanked(dialog, group);
  Next(dialog);
}

void Init(Hwnd dialog) {
  BeginRankingDialog(dialog, 2, 32);
  const std::string ini = Ini();
  SetDlgItemInt(dialog, kMassClassCount, 0);
  SetDlgItemText(dialog, kMassRaisePercent, Format("%5.1f %c", MassRankingState().raisePercent, '%'));
  SetDlgItemText(dialog, kMassSharePercent,
                 Format("%5.1f %c", std::atof(ProfileGetString(kSection, "Prosenttiraja", "5.0", ini).c_str()), '%'));
  CheckDlgButton(dialog, kMassTogether, ProfileGetInt(kSection, "Kaikkiyhteen", 1, ini) ? BST_CHECKED : BST_UNCHECKED);
  MassRankingState().base = std::atof(ProfileGetString(kSection, "Peruspisteet", "97.500", ini).c_str());
  Next(dialog);
}

void Close(Hwnd dialog, bool brokenOff) { EndRankingDialog(dialog, brokenOff); }

}  // namespace

LResult MassRankingDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    Close(dialog, true);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kMassNext: Next(dialog); return 1;
    case kMassRecompute: Recompute(dialog); return 1;
    case kMassRaise: Raise(dialog); return 1;
    case kMassAccept: Accept(dialog); return 1;
    case IDCANCEL: Close(dialog, true); return 1;
    default: return 0;
  }
}

namespace {

DialogTemplate MakeMass() {
  DialogTemplate t{"MASSARANKI", "Massahiihtojen ranki, pistem\xe4\xe4ritys", 0, 0, 400, 250, {}};
  auto& c = t.controls;
  c.push_back(ListBox(kMassList, 7, 7, 220, 130, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(Label(-1, "Osanottajia", 7, 144, 60, 9));
  c.push_back(EditBox(kMassClassCount, 70, 142, 40, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "Prosenttiraja", 120, 144, 56, 9));
  c.push_back(EditBox(kMassSharePercent, 178, 142, 49, 12));
  c.push_back(Label(-1, "Vertailuun", 7, 160, 60, 9));
  c.push_back(EditBox(kMassTaken, 70, 158, 40, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "Vertailuaika", 120, 160, 56, 9));
  c.push_back(EditBox(kMassReferenceTime, 178, 158, 49, 12));
  c.push_back(Label(-1, "Peruspisteet", 7, 176, 60, 9));
  c.push_back(EditBox(kMassBaseValue, 70, 174, 40, 12));
  c.push_back(Label(-1, "Korotus", 120, 176, 56, 9));
  c.push_back(EditBox(kMassRaisePercent, 178, 174, 49, 12));
  c.push_back(Label(-1, "Korotettu arvo", 7, 192, 60, 9));
  c.push_back(EditBox(kMassRaisedValue, 70, 190, 40, 12));
  c.push_back(Label(-1, "Voittajalle", 120, 192, 56, 9));
  c.push_back(Label(kMassWinnerPoints, "", 178, 192, 49, 9));
  c.push_back(CheckBox(kMassTogether, "Miehet ja naiset yhteen", 7, 208, 120, 10));
  c.push_back(Label(-1, "Sarjat", 236, 7, 60, 9));
  c.push_back(CheckBox(kClassBoxBase, "Check1", 236, 18, 44, 10));
  c.push_back(Button(kMassNext, "Seuraavat", 7, 228, 60, 14));
  c.push_back(Button(kMassRecompute, "Laske uudelleen", 71, 228, 70, 14));
  c.push_back(Button(kMassRaise, "Korota", 145, 228, 50, 14));
  c.push_back(DefaultButton(kMassAccept, "Hyv\xe4ksy", 250, 228, 70, 14));
  c.push_back(Button(IDCANCEL, "Katkaise", 324, 228, 70, 14));
  return t;
}

}  // namespace

const DialogTemplate& MassRankingTemplate() {
  static const DialogTemplate t = MakeMass();
  return t;
}

}  // namespace tikora
