/*
 * Shows a three-page property sheet from which XML records are chosen and sent by hand. The class
 * and competitor pages share FieldPageProc, steered by a FieldPageKind row each; the split point
 * page has its own procedure. Each page allocates its state in WM_INITDIALOG, keeps the pointer in
 * the window's user data and frees it in WM_DESTROY. On the field pages ticks come from
 * XmlFields() at opening and go back only on PSN_APPLY; a positive sheet result then saves them. A
 * transfer button sends at once, however the sheet ends.
 */
#include "network/xml_transfer_sheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/log.h"
#include "core/point_node_controls.h"
#include "core/point_nodes.h"
#include "core/split_point_file.h"
#include "core/xml_records.h"
#include "network/dialog_templates.h"
#include "network/peer_tables.h"
#include "network/xml_transfer.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "platform/window/window.h"
#include "services/progress_bar.h"
#include "services/status_bar.h"

namespace tikora {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// Box n has id kFirstBox + n. On the split point page n is the class number, so class 3 has box
// 1603.
constexpr int kFirstBox = 1600;
constexpr int kAllBox = 1321;
constexpr int kFirstDistance = 12700;
constexpr int kDistanceSlots = 75;  // the last one always holds the end mark
constexpr float kDistanceEnd = 100000.0f;

// What a field page keeps: the code of each box.
struct FieldPage {
  std::vector<int> codes;
};

struct SplitsPage {
  std::array<float, kDistanceSlots> distances{};
  int distanceCount = 0;
};

// T must be the type that page's init stored; the cast checks nothing. Null once WM_DESTROY has
// run, so handlers test it before use.
template <typename T>
T* PageState(Hwnd page) {
  return reinterpret_cast<T*>(platform::GetUserData(page));
}

bool Checked(Hwnd page, int id) { return platform::IsDlgButtonChecked(page, id) == platform::BST_CHECKED; }

void MarkChanged(Hwnd page) { platform::PropSheetChanged(platform::GetParent(page), page); }

// The page notifications all pages share; true when the page stores its boxes now.
bool StoresNow(Hwnd page, LParam lParam, int number) {
  const auto* n = reinterpret_cast<const platform::PsNotify*>(lParam);
  // The active page's number goes to Network(), where ShowXmlTransferSheet finds it as the next
  // start page. The other two answer no error, so no page stops the user from leaving or applying.
  switch (n->hdr.code) {
    case platform::PSN_SETACTIVE:
      Network().xmlSheetPage = number;
      return false;
    case platform::PSN_KILLACTIVE:
      platform::SetDlgMsgResult(page, platform::PSNRET_NOERROR);
      return false;
    case platform::PSN_APPLY:
      platform::SetDlgMsgResult(page, platform::PSNRET_NOERROR);
      return true;
    default:
      return false;
  }
}

// The last entry of codes is left out, here as in StoreBoxes and the check-all button. Writing n +
// 1 < size() keeps an empty vector from wrapping size() - 1 to a huge bound.
void CheckBoxes(Hwnd page, const FieldPage& s) {
  for (size_t n = 0; n + 1 < s.codes.size(); ++n) {
    const bool chosen = XmlFields().fields.test(static_cast<size_t>(s.codes[n]));
    platform::CheckDlgButton(page, kFirstBox + static_cast<int>(n), chosen ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  }
}

void StoreBoxes(Hwnd page, const FieldPage& s, size_t limit) {
  for (size_t n = 0; n + 1 < s.codes.size() && n < limit; ++n) {
    XmlFields().fields.set(static_cast<size_t>(s.codes[n]), Checked(page, kFirstBox + static_cast<int>(n)));
  }
}

void CheckAll(Hwnd page, int first, int count, bool check) {
  for (int id = first; id < first + count; ++id) {
    // Ids without a control are passed over: a class without split points has no box, which leaves
    // gaps in the range.
    if (platform::GetDlgItem(page, id)) platform::CheckDlgButton(page, id, check ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  }
}

// ---- class and competitor fields ----

// What tells the two field pages apart.
struct FieldPageKind {
  int number;              // in the sheet
  int maximum;             // boxes, less one
  bool createdChecked;
  int alwaysChosen[2];     // codes chosen whenever the page opens
  int countField;          // the number of changed records
  int checkAllButton;
  int transferButton;
  size_t storedBoxes;      // OK stores this many boxes at most
  int (*countChanged)();
  int (*send)(Hwnd, const XmlTransferRun&);
  int XmlRecordBuffers::*capacity;
  int (*createBoxes)(Hwnd, int, int, int, bool, std::vector<int>*);
  const char* records;     // "%d <records> lähetetty"
  const char* changed;     // "ei <changed>"
};

// The same id differs by page: 1319 is the changed count here but the check-all button on the
// competitor page.
constexpr FieldPageKind kClassFields{0, 64, false, {kFieldSeq, kFieldClassCode}, 1319, 1322, 1320, 1000,
                                     CountChangedClasses, SendClassesXml, &XmlRecordBuffers::classRecord,
                                     CreateClassFieldBoxes, "sarjaa", "muuttuneita sarjoja"};
constexpr FieldPageKind kCompetitorFields{1, 96, true, {kFieldBib, kFieldClassId}, 1197, 1319, 1318, 64,
                                          CountChangedCompetitors, SendCompetitorsXml,
                                          &XmlRecordBuffers::competitorPageRecord, CreateCompetitorFieldBoxes,
                                          "kilpailijaa", "muuttuneita kilpailijoita"};

void InitFieldPage(Hwnd page, const FieldPageKind& k) {
  auto* s = new FieldPage;
  platform::SetUserData(page, reinterpret_cast<LParam>(s));
  k.createBoxes(page, kFirstBox, 12, k.maximum, k.createdChecked, &s->codes);
  // Set before CheckBoxes, so these boxes open ticked. They are only defaults at opening:
  // StoreBoxes can clear them again.
  for (int code : k.alwaysChosen) XmlFields().fields.set(static_cast<size_t>(code));
  CheckBoxes(page, *s);
  platform::SetDlgItemInt(page, k.countField, k.countChanged());
}

void TellTransfer(const char* text) {
  AppendLog("XML-siirto", text);
  PostStatusText(std::string("XML-siirto: ") + text, 4);
}

// What the transfer button did, in the status bar and the log: also that nothing went
// and why, so a press never passes unanswered. No box: the timing window goes on.
void TellFieldTransfer(const FieldPageKind& k, const XmlTransferOutcome& o, bool all, int changedBefore) {
  char text[256];
  // The hint is for a run with nothing to take. With two changed classes both refused, sent is 0
  // but changedBefore is 2, so the text reads "0 sarjaa lähetetty, 2 liian pitkää jäi
  // lähettämättä".
  if (o.sent == 0 && !all && changedBefore == 0) {
    snprintf(text, sizeof text,
             "Ei %s, mit\xe4\xe4n ei l\xe4hetetty. Kaikki l\xe4htev\xe4t, kun Kaikki siirret\xe4\xe4n on valittu",
             k.changed);
  } else {
    int n = snprintf(text, sizeof text, "%d %s l\xe4hetetty", o.sent, k.records);
    // snprintf returns the length the whole text needed, which can exceed the buffer; the test
    // keeps text + n inside it and the remaining size from wrapping.
    if (o.refused > 0 && n > 0 && n < static_cast<int>(sizeof text))
      n += snprintf(text + n, sizeof text - static_cast<size_t>(n), ", %d liian pitk\xe4\xe4 j\xe4i l\xe4hett\xe4m\xe4tt\xe4", o.refused);
    if (o.networkStopped && n > 0 && n < static_cast<int>(sizeof text))
      snprintf(text + n, sizeof text - static_cast<size_t>(n),
               "; verkkol\xe4hetys ep\xe4onnistui, siirto keskeytyi (%d muuttunutta j\xe4i l\xe4hett\xe4m\xe4tt\xe4)",
               k.countChanged());
  }
  TellTransfer(text);
}

void TransferFields(Hwnd page, const FieldPageKind& k) {
  const bool all = Checked(page, kAllBox);
  // Read before the run clears changed bits; afterwards a zero could also mean that all went.
  const int changedBefore = k.countChanged();
  XmlTransferOutcome outcome;
  // run.fields stays null, so the records take the stored choice; ticks not yet applied have no
  // effect on them.
  XmlTransferRun run{all, true, Network().xmlBuffers.*k.capacity};
  run.outcome = &outcome;
  k.send(page, run);
  platform::SetDlgItemInt(page, k.countField, k.countChanged());
  TellFieldTransfer(k, outcome, all, changedBefore);
}

LResult FieldPageProc(const FieldPageKind& k, Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  FieldPage* s = PageState<FieldPage>(page);
  switch (message) {
    case platform::WM_INITDIALOG:
      InitFieldPage(page, k);
      return 1;
    case platform::WM_NOTIFY:
      if (StoresNow(page, lParam, k.number) && s) StoreBoxes(page, *s, k.storedBoxes);
      return 1;
    case platform::WM_COMMAND: {
      const int id = platform::LowWord(wParam);
      // kAllBox only steers the transfer and is never stored, so it leaves the sheet unmarked.
      if (id != kAllBox) MarkChanged(page);
      if (id == k.checkAllButton && s) CheckAll(page, kFirstBox, static_cast<int>(s->codes.size()) - 1, true);
      if (id == k.transferButton) TransferFields(page, k);
      return 1;
    }
    case platform::WM_DESTROY:
      delete s;
      platform::SetUserData(page, 0);
      return 1;
    default:
      return 0;
  }
}

LResult ClassPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return FieldPageProc(kClassFields, page, message, wParam, lParam);
}

LResult CompetitorPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return FieldPageProc(kCompetitorFields, page, message, wParam, lParam);
}

// ---- split points ----

void InitSplitsPage(Hwnd page) {
  auto* s = new SplitsPage;
  platform::SetUserData(page, reinterpret_cast<LParam>(s));
  platform::SetDlgItemInt(page, 1319, CreateSplitClassBoxes(page, kFirstBox, 6, 32));
  // Unused slots hold the end mark. The merge gets 74 of the 75 slots, so the last keeps the mark
  // even in a full list, and the count below stops at 74 at the latest.
  s->distances.fill(kDistanceEnd);
  for (int cls = 0; cls <= Event().ClassCount(); ++cls)
    MergeClassPointDistances(cls, s->distances.data(), kDistanceSlots - 1, 0);
  while (s->distanceCount < kDistanceSlots - 1 && s->distances[static_cast<size_t>(s->distanceCount)] < kDistanceEnd)
    ++s->distanceCount;
  CreateDistanceButtons(page, kFirstDistance, 3, s->distances.data(), s->distanceCount);
}

void TransferSplits(Hwnd page, const SplitsPage& s) {
  const bool all = Checked(page, kAllBox);
  const int classes = Event().ClassCount();
  // One pass groups the competitors by class, so the loops below need not go through all of them
  // for each distance. The extra element lets the class number be the index; a competitor whose
  // class is outside 1..classes is dropped.
  std::vector<std::vector<int>> members(static_cast<size_t>(classes) + 1);
  for (int j = 0; j < Event().CompetitorCount(); ++j) {
    const int cls = CompetitorAt(j).classIndex;
    if (cls >= 1 && cls <= classes) members[static_cast<size_t>(cls)].push_back(j);
  }
  const int capacity = Network().xmlBuffers.splitRecord;
  int refused = 0;
  int sent = 0;
  auto send = [&](const std::string& text, const char* what) {
    if (text.empty()) return;
    const XmlSendResult r = SendXmlRecord(text, false, capacity, what);
    if (r == XmlSendResult::TooLong) ++refused;
    if (r == XmlSendResult::Sent) ++sent;
  };
  const Hwnd bar = CreateProgressBar(page, classes);
  for (int cls = 1; cls <= classes; ++cls) {
    // No box means no split points, and such a class is passed over even when kAllBox is ticked.
    if (!platform::GetDlgItem(page, kFirstBox + cls)) continue;
    if (!all && !Checked(page, kFirstBox + cls)) continue;
    for (int i = 0; i < s.distanceCount; ++i) {
      if (!all && !Checked(page, kFirstDistance + i)) continue;
      const float key = s.distances[static_cast<size_t>(i)];
      // Competitor -1 gives the record of the point itself, sent ahead of its values. A class of
      // 40 with 3 chosen distances makes at most 3 * 41 = 123 records.
      send(FormatSplitPointXml(cls, -1, key), "V\xe4liaikapiste");
      for (int j : members[static_cast<size_t>(cls)]) send(FormatSplitPointXml(cls, j, key), "V\xe4liaika");
    }
    if (bar) platform::ProgressSetPos(bar, cls);
  }
  if (bar) platform::DestroyWindow(bar);
  ReportRefusedXmlRecords(page, refused);
  char text[160];
  if (sent == 0 && refused == 0)
    snprintf(text, sizeof text, "Ei valittuja v\xe4liaikoja, mit\xe4\xe4n ei l\xe4hetetty. Valitse sarja ja v\xe4liaikapiste");
  else
    snprintf(text, sizeof text, "%d v\xe4liaikatietuetta l\xe4hetetty", sent);
  TellTransfer(text);
}

LResult SplitsPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  SplitsPage* s = PageState<SplitsPage>(page);
  switch (message) {
    case platform::WM_INITDIALOG:
      InitSplitsPage(page);
      return 1;
    case platform::WM_NOTIFY:
      // Nothing is stored on apply: the ticks of this page last only as long as the page.
      StoresNow(page, lParam, 2);
      return 1;
    case platform::WM_COMMAND: {
      if (!s) return 1;
      const int id = platform::LowWord(wParam);
      const int classes = Event().ClassCount() + 1;
      switch (id) {
        case 1500: CheckAll(page, kFirstBox, classes, true); break;
        case 1501: CheckAll(page, kFirstDistance, kDistanceSlots, true); break;
        case 1502: CheckAll(page, kFirstBox, classes, false); break;
        case 1503: CheckAll(page, kFirstDistance, kDistanceSlots, false); break;
        case 1320: TransferSplits(page, *s); break;
        default:
          // Ticking a class ticks its distances as well; unticking it leaves them as they are.
          if (id >= kFirstBox && id < kFirstBox + classes && Checked(page, id))
            CheckClassPointButtons(id - kFirstBox, page, kFirstDistance, s->distances.data(), platform::BST_CHECKED);
          break;
      }
      return 1;
    }
    case platform::WM_DESTROY:
      delete s;
      platform::SetUserData(page, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int ShowXmlTransferSheet(Hwnd owner) {
  platform::PropertySheetHeader sheet;
  sheet.owner = owner;
  sheet.caption = "XML";
  sheet.startPage = Network().xmlSheetPage;
  // The order must match the page numbers 0, 1 and 2 given to StoresNow, since the number kept
  // there comes back as startPage.
  const platform::DialogProc procs[] = {ClassPageProc, CompetitorPageProc, SplitsPageProc};
  const char* titles[] = {"Sarjan tiedot", "Kilpailijan tiedot", "V\xe4liajat, ammuntapaikat"};
  for (int i = 0; i < 3; ++i) {
    platform::PropertySheetPage page;
    page.dialogTemplate = &XmlTransferPageTemplate(i);
    page.title = titles[i];
    page.proc = procs[i];
    sheet.pages.push_back(page);
  }
  const int result = platform::PropertySheet(sheet);
  // PSN_APPLY has already put the ticks into XmlFields(); a cancelled or failed sheet writes
  // nothing to the settings file.
  if (result > 0) SaveXmlFieldSelection();
  return result;
}

}  // namespace tikora
