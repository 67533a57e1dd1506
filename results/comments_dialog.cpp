// The comments dialog "OUNASVAARA": a class, optionally one of its competitors, and the
// comment text of the chosen one.
#include <memory>
#include <string>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/list_hooks.h"
#include "results/list_line.h"
#include "results/placings.h"

namespace tikora {

namespace {

using namespace platform;

constexpr int kMaxCommentLines = 50;

int SelectedClass(Hwnd dialog) {
  Hwnd combo = GetDlgItem(dialog, kCommentClassCombo);
  int at = ComboGetCurSel(combo);
  return at < 0 ? -1 : static_cast<int>(ComboGetItemData(combo, at));
}

int SelectedCompetitor(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kCommentCompetitorList);
  int at = ListBoxGetCurSel(list);
  return at < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, at));
}

// The classes by code, the competition itself first; item data the class index.
// The shared class combo of the main window takes this place once it is built.
void FillClasses(Hwnd dialog) {
  Hwnd combo = GetDlgItem(dialog, kCommentClassCombo);
  ComboResetContent(combo);
  for (int cls = 0; cls <= Event().ClassCount(); ++cls) {
    int at = ComboAddString(combo, FieldText(ClassAt(cls).code) + " " + FieldText(ClassAt(cls).name));
    ComboSetItemData(combo, at, cls);
  }
}

void Unchanged(Hwnd dialog) {
  EnableDlgItem(dialog, kCommentAccept, false);
  SetDlgItemText(dialog, kCommentAccept, "Ennallaan");
}

void ShowSection(Hwnd dialog, int cls, int competitor) {
  std::string section;
  if (MakeCommentSection(&section, cls, competitor) > 0)
    SetDlgItemText(dialog, kCommentText, ShowCommentSection(section));
  Unchanged(dialog);
}

// An open dialog's hold on competitor indexes: the item data of its competitor list, and
// so the competitor it shows. A deletion under it (another workstation's, or the sheet
// opened from the dialog) moves them with their records, so that the text goes to the
// competitor it was written for; the one deleted leaves the list. A deletion received for
// the competitor shown waits for the dialog to close (IsCompetitorCommentShown).
class OpenCommentsDialog : public CompetitorIndexStore {
 public:
  explicit OpenCommentsDialog(Hwnd dialog) : dialog_(dialog) {}
  Hwnd Dialog() const { return dialog_; }

  void OnCompetitorDeleted(int index) override {
    const Hwnd list = GetDlgItem(dialog_, kCommentCompetitorList);
    const bool shown = SelectedCompetitor(dialog_) == index;
    for (int k = ListBoxGetCount(list) - 1; k >= 0; --k) {
      const auto at = static_cast<int>(ListBoxGetItemData(list, k));
      if (at == index)
        ListBoxDeleteString(list, k);
      else if (at > index)
        ListBoxSetItemData(list, k, at - 1);
    }
    // Only the sheet opened from here deletes the competitor shown: the text was his.
    if (shown) ShowSection(dialog_, SelectedClass(dialog_), -1);
  }

  // The tables were read afresh: nothing listed names a record any more. The class
  // choice is offered again; the text stays to be read, and is not accepted for anybody.
  void OnEventReset() override {
    FillClasses(dialog_);
    ListBoxResetContent(GetDlgItem(dialog_, kCommentCompetitorList));
    Unchanged(dialog_);
  }

 private:
  Hwnd dialog_;
};

// The dialogs open now, innermost last (one can open from the sheet opened from another).
std::vector<std::unique_ptr<OpenCommentsDialog>>& OpenDialogs() {
  static std::vector<std::unique_ptr<OpenCommentsDialog>> open;
  return open;
}

OpenCommentsDialog* OpenDialog(Hwnd dialog) {
  for (auto& d : OpenDialogs())
    if (d->Dialog() == dialog) return d.get();
  return nullptr;
}

void SelectClass(Hwnd dialog, int cls) {
  Hwnd combo = GetDlgItem(dialog, kCommentClassCombo);
  for (int k = 0; k < ComboGetCount(combo); ++k)
    if (ComboGetItemData(combo, k) == cls) ComboSetCurSel(combo, k);
  FillCommentCompetitorList(cls, dialog, kCommentCompetitorList);
  // Registered again after the tables were read afresh.
  if (OpenCommentsDialog* open = OpenDialog(dialog)) RegisterIndexStore(open);
  ShowSection(dialog, cls, -1);
}

void ForgetDialog(Hwnd dialog) {
  auto& open = OpenDialogs();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if ((*it)->Dialog() != dialog) continue;
    UnregisterIndexStore(it->get());
    open.erase(it);
    return;
  }
}

// False when a change could not be written.
bool Accept(Hwnd dialog) {
  int cls = SelectedClass(dialog);
  int competitor = SelectedCompetitor(dialog);
  if (competitor >= 0) cls = CompetitorAt(competitor).classIndex;
  std::string section;
  if (cls < 0 || MakeCommentSection(&section, cls, competitor) < 1) return true;
  if (CommentFile().fileName.empty()) {
    MessageBox(dialog, "Kisalla ei ole tiedoston nime\xe4, kisa on tallettamatta", "Huomautukset", MB_ICONEXCLAMATION);
    return false;
  }
  auto mark = [&](bool on) {
    if (competitor >= 0) {
      uint32_t& flags = CompetitorAt(competitor).flags;
      flags = on ? (flags | kFlagHasComment) : (flags & ~kFlagHasComment);
    } else {
      uint8_t& flags = ClassAt(cls).flags[1];
      flags = static_cast<uint8_t>(on ? (flags | kClassHasComment) : (flags & ~kClassHasComment));
    }
  };
  std::string text = GetDlgItemText(dialog, kCommentText);
  std::vector<std::string> lines;
  if (!text.empty()) {
    size_t at = 0;
    while (at <= text.size() && static_cast<int>(lines.size()) < kMaxCommentLines) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!line.empty() && line[0] == '\r') line[0] = ' ';
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  // The sweep after the dialog finds the new lines and sends them. A file that cannot be
  // written is told, and the text stays to be accepted again.
  if (!ReplaceCommentLines(section, lines)) {
    MessageBox(dialog, "Tiedostoa " + CommentFile().fileName + " ei voi kirjoittaa", "Huomautukset", MB_ICONEXCLAMATION);
    return false;
  }
  // Marked as a receiving workstation marks it: a comment of blanks is none.
  mark(CommentSectionHoldsText(section));
  // The text as kept: lines cut to what a record carries, and no line past the 50th.
  std::string kept;
  for (size_t k = 0; k < lines.size(); ++k)
    kept += (k > 0 ? "\r\n" : "") + CommentLineText(section, std::to_string(k + 1));
  SetDlgItemText(dialog, kCommentText, kept);
  Unchanged(dialog);
  return true;
}

}  // namespace

LResult CommentsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      OpenDialogs().push_back(std::make_unique<OpenCommentsDialog>(dialog));
      FixCommentFileName();
      FillClasses(dialog);
      Unchanged(dialog);
      int cls = lParam ? static_cast<int>(LowWord(static_cast<uint64_t>(lParam))) : ListSummary().lastListedClass;
      if (cls > Event().ClassCount()) cls = 0;
      SelectClass(dialog, cls);
      int competitor = lParam ? static_cast<int>(HighWord(static_cast<uint64_t>(lParam))) : -1;
      if (lParam && competitor >= 0 && competitor < Event().CompetitorCount()) {
        Hwnd list = GetDlgItem(dialog, kCommentCompetitorList);
        for (int k = 0; k < ListBoxGetCount(list); ++k)
          if (ListBoxGetItemData(list, k) == competitor) ListBoxSetCurSel(list, k);
        ShowSection(dialog, CompetitorAt(competitor).classIndex, competitor);
      }
      if (CommentFile().fileName.empty()) {
        SetDlgItemText(dialog, kCommentText, "Kisalla ei ole tiedoston nime\xe4, \nkisa on tallettamatta");
        SetDlgItemText(dialog, kCommentDone, "Palaa tallettamaan");
        Unchanged(dialog);
      }
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LowWord(wParam)), code = static_cast<int>(HighWord(wParam));
      if (id == kCommentClassCombo && code == static_cast<int>(CBN_SELCHANGE)) {
        SelectClass(dialog, SelectedClass(dialog));
      } else if (id == kCommentCompetitorList && code == static_cast<int>(LBN_SELCHANGE)) {
        int competitor = SelectedCompetitor(dialog);
        if (competitor >= 0) ShowSection(dialog, CompetitorAt(competitor).classIndex, competitor);
      } else if (id == kCommentCompetitorList && code == static_cast<int>(LBN_DBLCLK)) {
        int competitor = SelectedCompetitor(dialog);
        if (competitor >= 0) ListHooks().editCompetitor(dialog, competitor);
      } else if (id == kCommentText && code == static_cast<int>(EN_CHANGE)) {
        EnableDlgItem(dialog, kCommentAccept, true);
        SetDlgItemText(dialog, kCommentAccept, "Muista hyv\xe4ksy\xe4");
      } else if (id == kCommentAccept) {
        Accept(dialog);
      } else if (id == kCommentDone || id == IDCANCEL) {
        // A change the operator would keep that could not be written keeps the dialog.
        if (IsWindowEnabled(GetDlgItem(dialog, kCommentAccept)) &&
            MessageBox(dialog, "Talletetaanko muutos", "Varmistus", MB_YESNO) == IDYES && !Accept(dialog))
          return 1;
        ForgetDialog(dialog);
        EndDialog(dialog, 0);
        // A deletion received while it was open waited for it.
        if (ListHooks().commentsClosed) ListHooks().commentsClosed();
      }
      return 1;
    }
    case WM_DESTROY:
      ForgetDialog(dialog);
      return 0;
    default:
      return 0;
  }
}

void OpenComments(Hwnd owner) { DialogBox(owner, "OUNASVAARA", CommentsDlgProc, 0); }

bool IsCompetitorCommentShown(int competitor) {
  if (competitor < 0) return false;
  for (auto& d : OpenDialogs())
    if (SelectedCompetitor(d->Dialog()) == competitor) return true;
  return false;
}

// The competitors listed, and so the one shown, are of the class chosen.
bool IsClassCommentShown(int cls) {
  for (auto& d : OpenDialogs())
    if (SelectedClass(d->Dialog()) == cls) return true;
  return false;
}

void FollowClassMovesInComments(const std::function<int(int cls)>& moved) {
  for (auto& d : OpenDialogs()) {
    const Hwnd combo = GetDlgItem(d->Dialog(), kCommentClassCombo);
    for (int k = 0; k < ComboGetCount(combo); ++k)
      ComboSetItemData(combo, k, moved(static_cast<int>(ComboGetItemData(combo, k))));
  }
}

}  // namespace tikora
