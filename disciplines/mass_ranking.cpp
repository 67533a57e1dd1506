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
      if (!AppendRnkRow(dialog, file, row)) return -1;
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

const RankingDialogKind& MassKind();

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
  double comparison = MassRankingState().base;
  SetDlgItemText(dialog, kMassBaseValue, Format("%7.3f", comparison));
  comparison += comparison * MassRankingState().raisePercent / 100.0;
  ShowRaisedValue(MassKind(), dialog, comparison, winner);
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

void Init(Hwnd dialog) {
  const std::string ini = Ini();
  SetDlgItemInt(dialog, kMassClassCount, 0);
  SetDlgItemText(dialog, kMassRaisePercent, Format("%5.1f %c", MassRankingState().raisePercent, '%'));
  SetDlgItemText(dialog, kMassSharePercent,
                 Format("%5.1f %c", std::atof(ProfileGetString(kSection, "Prosenttiraja", "5.0", ini).c_str()), '%'));
  CheckDlgButton(dialog, kMassTogether, ProfileGetInt(kSection, "Kaikkiyhteen", 1, ini) ? BST_CHECKED : BST_UNCHECKED);
  MassRankingState().base = std::atof(ProfileGetString(kSection, "Peruspisteet", "97.500", ini).c_str());
  Next(dialog);
}

const RankingDialogKind& MassKind() {
  static const RankingDialogKind kind{
      kMassBaseValue, kMassRaisePercent, kMassRaisedValue, kMassReferenceTime, kMassWinnerPoints, kMassRaise,
      kMassAccept, 2, 32, kSection, "Massarankipisteet t\xe4st\xe4 kilpailusta",
      /*unrankedOnly=*/false, /*valueRight=*/79,
      [](std::string_view text) { return ParseTime(text, Clock().defaultPrecision); },
      [](Hwnd dialog, const std::vector<uint8_t>&) {
        return Format("Ryhm\xe4   %6d kappaletta", GetDlgItemInt(dialog, kMassClassCount));
      },
      [](Hwnd dialog, FILE** rnk, std::span<const uint16_t> members) { WriteMassRankingRows(dialog, rnk, members); },
      Init, Next,
      [](Hwnd, double percent) { MassRankingState().raisePercent = percent; },
      [](Hwnd dialog, int id, WParam) {
        if (id == kMassNext) Next(dialog);
        else if (id == kMassRecompute) Recompute(dialog);
        else return false;
        return true;
      }};
  return kind;
}

}  // namespace

LResult MassRankingDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return RunRankingDialog(MassKind(), dialog, message, wParam);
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
