// STT_TULOKSET: the settings of the news-agency result listing in [Seurat].
#include <string>

#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_settings.h"

namespace tikora {

using namespace platform;

namespace {

// The same number stands as literal text in the message box of Save, so the two must be changed
// together.
constexpr int kMaxPressWidth = 8000;

struct PressBox {
  int id;
  const char* key;
  int def;
};

// Init and Save both run over this table, so a row added here is loaded and stored without further
// code. The keys are the ones ContentFlags reads in press_texts.cpp; a key renamed on one side
// alone loses its effect on the texts.
constexpr PressBox kPressBoxes[] = {
    {kSttTeamName, "STTJOUKKUENIMI", 1}, {kSttTeamClub, "STTJOUKKUESEURA", 0}, {kSttMembers, "STTKOKOONPANO", 1},
    {kSttOutside, "STTULKOPUOLISET", 1}, {kSttLegTimes, "STTOSUUSAIKA", 0},
};

int Setting(const char* key, int def) { return ProfileGetInt("Seurat", key, def, WorkFilePath("Tikora.ini")); }

void Init(Hwnd dialog) {
  SetDlgItemInt(dialog, kSttWidth, Setting("Leveys", 74));
  SetDlgItemInt(dialog, kSttBest, Setting("Parhaat", 3));
  for (const PressBox& box : kPressBoxes)
    CheckDlgButton(dialog, box.id, Setting(box.key, box.def) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kSttWholeSeconds, ListSettings().wholeSeconds ? BST_CHECKED : BST_UNCHECKED);
  // 1 selects the short name, 2 none, and any other value the normal name; Save writes the same
  // codes back, with 0 for normal. The radio range must take in kSttClubShort as well, or two
  // buttons could be on at once.
  const int clubName = Setting("Seuranimi", 1);
  CheckRadioButton(dialog, kSttClubNormal, kSttClubNone,
                   clubName == 1 ? kSttClubShort : clubName == 2 ? kSttClubNone : kSttClubNormal);
  CheckRadioButton(dialog, kSttDifference, kSttOwnResult, Setting("Erotus", 1) ? kSttDifference : kSttOwnResult);
}

// False when the dialog stays open.
bool Save(Hwnd dialog) {
  bool ok = false;
  const int width = GetDlgItemInt(dialog, kSttWidth, &ok);
  // Too large a width is replaced in the field and the dialog stays open, so the operator sees the
  // new value before saving again: 8001 becomes 8000, while 8000 itself passes.
  if (ok && width > kMaxPressWidth) {
    SetDlgItemInt(dialog, kSttWidth, kMaxPressWidth);
    MessageBox(dialog, "--> 8000 <--", "Leveyden maksimi", MB_OK);
    return false;
  }
  bool bestOk = false;
  const int best = GetDlgItemInt(dialog, kSttBest, &bestOk);
  // Zero is accepted for the best count but not for the width, which needs at least 1.
  if (!ok || width < 1 || !bestOk || best < 0) {
    MessageBox(dialog, "Leveys ja parhaiden m\xe4\xe4r\xe4 annetaan numeroina", "Virhe", MB_OK);
    return false;
  }
  // Writing starts only after both numbers have passed, so a refused entry leaves the settings
  // file as it was.
  ListSettingsWriter out(dialog);
  out.Write("Seurat", "Leveys", std::to_string(width));
  out.Write("Seurat", "Parhaat", std::to_string(best));
  for (const PressBox& box : kPressBoxes) out.Write("Seurat", box.key, CheckText(dialog, box.id));
  out.Write("Seurat", "Erotus", IsDlgButtonChecked(dialog, kSttOwnResult) == BST_CHECKED ? "0" : "1");
  const int clubName = IsDlgButtonChecked(dialog, kSttClubShort) == BST_CHECKED  ? 1
                       : IsDlgButtonChecked(dialog, kSttClubNone) == BST_CHECKED ? 2
                                                                                 : 0;
  out.Write("Seurat", "Seuranimi", std::to_string(clubName));
  // Set in memory as well as in the file: the press texts take whole seconds from ListSettings(),
  // so the choice holds for the next list without a reload.
  ListSettings().wholeSeconds = IsDlgButtonChecked(dialog, kSttWholeSeconds) == BST_CHECKED;
  out.Write("Maali", "SMtulostus", CheckText(dialog, kSttWholeSeconds));
  return out.Done();
}

}  // namespace

LResult SttResultsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kSttSave:
      if (Save(dialog)) EndDialog(dialog, 1);
      return 1;
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

}  // namespace tikora
