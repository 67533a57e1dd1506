// HIRVIARVIOT and HIRVET.
#include "disciplines/moose_entry.h"

namespace tikora {

using namespace platform;

namespace {

// The lists keep the order they are filled in.
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

// Builds the HIRVIARVIOT layout once for CorrectEstimatesTemplate. Controls with id -1 are
// captions that no code needs to find. The Finnish letters are single-byte hex escapes. Such an
// escape swallows each hex digit after it, so a new text with a letter from a to f right behind
// one must be split into two literals. The underlined letters of the buttons (L, V, P, K, N, T, S)
// all differ; keep it so when a button is added.
DialogTemplate MakeCorrectEstimates() {
  DialogTemplate t{"HIRVIARVIOT", "Arviointirastien m\xe4\xe4ritys", 0, 0, 300, 214, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Rasti = oikeat arviot", 7, 6, 120, 9));
  c.push_back(ListBox(kEstList, 7, 17, 120, 150, kPlainList));
  c.push_back(Label(-1, "Rastin numero", 136, 8, 64, 9));
  c.push_back(EditBox(kEstNumber, 204, 6, 30, 12));
  c.push_back(Label(-1, "Oikeat arviot", 136, 24, 64, 9));
  c.push_back(EditBox(kEstPair, 204, 22, 60, 12));
  c.push_back(Button(kEstAdd, "&Lis\xe4\xe4", 136, 40, 50, 14));
  c.push_back(Button(kEstChange, "&Vaihda", 190, 40, 50, 14));
  c.push_back(Button(kEstRemove, "&Poista", 244, 40, 50, 14));
  c.push_back(GroupBox(-1, "Arviorastit kilpailijoille", 132, 60, 162, 88));
  c.push_back(Label(-1, "Numerov\xe4li", 138, 74, 60, 9));
  c.push_back(EditBox(kEstBibRange, 204, 72, 60, 12));
  c.push_back(CheckBox(kEstFirstBox, "Ensimm", 138, 90, 60, 10));
  c.push_back(EditBox(kEstFirstControl, 204, 89, 30, 12));
  c.push_back(CheckBox(kEstSecondBox, "Toinen", 138, 106, 60, 10));
  c.push_back(EditBox(kEstSecondControl, 204, 105, 30, 12));
  c.push_back(Button(kEstAssign, "&Kiinnit\xe4 rastit", 138, 126, 74, 14));
  c.push_back(Button(kEstShowUse, "&N\xe4yt\xe4 k\xe4ytt\xf6", 216, 126, 72, 14));
  c.push_back(Button(kEstSave, "&Talleta", 136, 154, 74, 14));
  c.push_back(Button(kEstClose, "&Sulje", 220, 154, 74, 14));
  // The two status lines start empty and lie below the list, which ends at 17 + 150 = 167; the
  // lower one ends at 186 + 9 = 195 of the 214 available.
  c.push_back(Label(kEstStatus1, "", 7, 174, 287, 9));
  c.push_back(Label(kEstStatus2, "", 7, 186, 287, 9));
  return t;
}

// Builds the HIRVET layout. The push order is the order of the controls in the dialog, which Tab
// follows, so a new field belongs where the typist should meet it. Ids need to be unique only
// within one dialog: 1393 and 223 also occur in HIRVIARVIOT.
DialogTemplate MakeMooseScoreEntry() {
  DialogTemplate t{"HIRVET", "Hirvenhiihdon arviot ja ammunta", 0, 0, 380, 262, {}};
  auto& c = t.controls;
  // SS_NOTIFY makes a static text report clicks. The five labels that move the cursor need it
  // together with an id of their own; the other labels have neither need.
  c.push_back(Label(kMooseBibLabel, "&Numero", 7, 9, 40, 9, SS_NOTIFY));
  c.push_back(EditBox(kMooseBib, 50, 7, 36, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(kMooseName, "", 92, 9, 130, 9));
  c.push_back(Label(kMooseClub, "", 92, 20, 130, 9));
  c.push_back(GroupBox(-1, "Arviot", 7, 32, 120, 48));
  c.push_back(Label(kMooseEstimates1Label, "&Ens.", 13, 46, 34, 9, SS_NOTIFY));
  // Unlike the bib and shooting fields, the estimate fields go without ES_NUMBER, which would stop
  // the typist from entering anything but digits, separators included.
  c.push_back(EditBox(kMooseEstimates1, 50, 44, 70, 12));
  c.push_back(Label(kMooseEstimates2Label, "&Toinen", 13, 62, 34, 9, SS_NOTIFY));
  c.push_back(EditBox(kMooseEstimates2, 50, 60, 70, 12));
  c.push_back(GroupBox(-1, "Ammunta", 132, 32, 90, 48));
  c.push_back(Label(kMooseShooting1Label, "&1", 138, 46, 14, 9, SS_NOTIFY));
  c.push_back(EditBox(kMooseShooting1, 156, 44, 40, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(kMooseShooting2Label, "&2", 138, 62, 14, 9, SS_NOTIFY));
  c.push_back(EditBox(kMooseShooting2, 156, 60, 40, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(GroupBox(-1, "Pisteet", 7, 84, 215, 58));
  c.push_back(Label(-1, "Tulos", 13, 96, 40, 9));
  c.push_back(Label(kMooseResult, "", 56, 96, 60, 9));
  c.push_back(Label(-1, "Paras (10 s)", 120, 96, 56, 9));
  c.push_back(Label(kMooseClassBest, "", 180, 96, 36, 9));
  c.push_back(Label(-1, "Yksik\xf6t", 13, 108, 40, 9));
  c.push_back(Label(kMooseUnits, "", 56, 108, 60, 9));
  c.push_back(Label(-1, "Peruspisteet", 120, 108, 56, 9));
  c.push_back(Label(kMooseBasePoints, "", 180, 108, 36, 9));
  c.push_back(Label(-1, "Aikapisteet", 13, 120, 40, 9));
  c.push_back(Label(kMooseTimePoints, "", 56, 120, 60, 9));
  c.push_back(Label(-1, "Yhteens\xe4", 120, 120, 56, 9));
  c.push_back(Label(kMooseTotal, "", 180, 120, 36, 9));
  c.push_back(CheckBox(kMooseUseEstimates, "Arviot", 7, 148, 44, 10));
  c.push_back(CheckBox(kMooseUseShooting, "Ammunta", 54, 148, 48, 10));
  c.push_back(CheckBox(kMooseAsErrors, "N\xe4yt\xe4 arviot erotuksena", 106, 148, 116, 10));
  c.push_back(Label(-1, "Oikeat arviot", 230, 6, 140, 9));
  c.push_back(ListBox(kMooseCorrectList, 230, 17, 143, 125, kPlainList));
  // As the default button it also receives Enter pressed in an edit field, so the kMooseEnter
  // command does not prove that the button was clicked.
  c.push_back(DefaultButton(kMooseEnter, "&Tyhj\xe4\xe4 lista", 230, 146, 70, 14));
  c.push_back(Button(kMooseClose, "&Sulje", 303, 146, 70, 14));
  c.push_back(ListBox(kMooseLog, 7, 168, 366, 76, kPlainList | WS_HSCROLL));
  c.push_back(Label(kMooseStatus, "", 7, 248, 366, 9));
  return t;
}

}  // namespace

const DialogTemplate& CorrectEstimatesTemplate() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls cost nothing.
  static const DialogTemplate t = MakeCorrectEstimates();
  return t;
}

const DialogTemplate& MooseScoreEntryTemplate() {
  static const DialogTemplate t = MakeMooseScoreEntry();
  return t;
}

}  // namespace tikora
