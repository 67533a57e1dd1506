// Templates of the registration dialog and the auxiliary-class dialog.
#include <string>
#include <vector>

#include "registration/dialog_templates.h"
#include "registration/registration_ids.h"

namespace tikora {

using namespace platform;
using namespace registration_ids;

namespace {

// Labels and frames share this one id, so none of them can be fetched on its own with GetDlgItem;
// a text that must change at run time needs an id of its own.
constexpr int kStatic = -1;

// ES_AUTOHSCROLL goes to each box built here, so the operator can type past the visible width;
// `extra` only adds styles to it, such as ES_READONLY.
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}
// The text sits 2 units below the y given and is 10 high, so that label and box can be given the
// same y: at y 20 the label covers 22 to 32, beside an edit covering 20 to 32.
ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }

// Controls go in by the order of these calls, which in Windows dialogs is also the tab order and
// decides which radio buttons belong together. Moving a line therefore changes more than the
// reading order.
DialogTemplate MakeRegistration() {
  DialogTemplate t{"LISENSSIT", "Ilmoittautuminen", 0, 0, 425, 285, {}};
  auto& c = t.controls;
  c.push_back(Text("Seura:", 5, 5, 35));
  c.push_back(Edit(kSearchEdit, 45, 5, 110));
  c.push_back(Button(kSearchButton, "&Hae", 160, 5, 45, 12));
  c.push_back(Text("Lyhin:", 5, 20, 35));
  c.push_back(Edit(kShortestEdit, 45, 20, 20));
  c.push_back(CheckBox(kLastWordFirst, "Sukunimen mukaan", 70, 20, 80, 12));
  // Texts are Windows-1252 bytes. A \x escape swallows every hex digit after it, so a letter a to
  // f or a digit straight after one would need the literal split in two; the r here ends it.
  c.push_back(CheckBox(kNameFirst, "Aakkosj\xe4rjestys", 150, 20, 60, 12));
  c.push_back(ListBox(kResultList, 5, 35, 200, 130, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(Text("Lisenssinumero:", 215, 5, 60));
  c.push_back(Edit(kLicenceEdit, 280, 5, 60));
  // As the default button it takes Enter, so a licence number typed and confirmed starts the
  // lookup and not the registration.
  c.push_back(DefaultButton(kLookUp, "Hae &Lis.nroa", 345, 5, 70, 12));
  c.push_back(Text("Nimi:", 215, 20, 60));
  c.push_back(Edit(kNameEdit, 280, 20, 135));
  c.push_back(Text("Seura:", 215, 35, 60));
  c.push_back(Edit(kClubEdit, 280, 35, 135));
  c.push_back(Text("Maa/piiri:", 215, 50, 60));
  c.push_back(Edit(kNationEdit, 280, 50, 40));
  // WS_GROUP opens the set of Nainen and Mies, which runs on until the next control with WS_GROUP.
  c.push_back(RadioButton(kFemaleRadio, "Nainen", 325, 50, 42, 12, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kMaleRadio, "Mies", 370, 50, 40, 12));
  c.push_back(Text("S-vuosi:", 215, 65, 60));
  c.push_back(Edit(kYearEdit, 280, 65, 40));
  c.push_back(Text("FIScode:", 325, 65, 32));
  c.push_back(Edit(kFisEdit, 360, 65, 55));
  c.push_back(Text("Tunniste:", 215, 80, 60));
  c.push_back(Edit(kTagEdit, 280, 80, 135));
  c.push_back(Text("Sarja:", 215, 95, 60));
  c.push_back(ComboBox(kClassCombo, 280, 95, 60, 12));
  c.push_back(Text("Numero:", 345, 95, 32));
  c.push_back(Edit(kBibEdit, 380, 95, 35));
  c.push_back(CheckBox(kKeepBib, "Nroa ei saa vaihtaa", 280, 110, 135, 12));
  c.push_back(Text("Arvontaryhm\xe4:", 215, 125, 60));
  // WS_GROUP ends the Nainen and Mies set; without it these four would belong to it. The ids run
  // on with the labels: 640 is "1" and 643 is "4".
  c.push_back(RadioButton(640, "1", 280, 125, 30, 12, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(641, "2", 313, 125, 30, 12));
  c.push_back(RadioButton(642, "3", 346, 125, 30, 12));
  c.push_back(RadioButton(643, "4", 379, 125, 30, 12));
  // The frame spans y 140 to 192 and the button row starts at 197, so boxes laid out inside have
  // to end above 192.
  c.push_back(GroupBox(kStatic, "Lis\xe4sarja", 215, 140, 200, 52));
  // The model of the auxiliary-class boxes: measured and removed when the dialog opens.
  c.push_back(CheckBox(kAuxBoxBase, "Lis\xe4sarja", 222, 151, 60, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kRegister, "&Ilmoita", 215, 197, 60, 14));
  c.push_back(Button(kNameSearch, "Hae &Nimell\xe4", 280, 197, 60, 14));
  c.push_back(Text("T\xe4m\xe4n kilpailun tiedot:", 215, 213, 200));
  c.push_back(Edit(kCurrentName, 215, 227, 100));
  c.push_back(Edit(kCurrentClass, 320, 227, 40, ES_READONLY));
  c.push_back(Edit(kCurrentBib, 365, 227, 50, ES_READONLY));
  c.push_back(Edit(kCurrentTags, 215, 242, 200, ES_READONLY));
  // LBS_USETABSTOPS makes the list expand tab characters in its rows, which lets the rows be set
  // in columns.
  c.push_back(ListBox(kClassList, 5, 170, 200, 85, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_USETABSTOPS));
  c.push_back(Text("Kaikkiaan:", 5, 262, 40));
  c.push_back(Edit(kTotalEdit, 50, 262, 30, ES_READONLY));
  c.push_back(Button(kEdit, "&Korjaa", 215, 262, 45, 14));
  c.push_back(Button(kTrim, "&Trimmaa", 265, 262, 45, 14));
  c.push_back(Button(kDelete, "&Poista", 315, 262, 45, 14));
  c.push_back(Button(kDone, "&Valmis", 365, 262, 50, 14));
  return t;
}

DialogTemplate MakeAuxClasses() {
  DialogTemplate t{"SARJAEXTRA", "Apusarjojen hoito", 0, 0, 430, 270, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "Varsinainen kilpailusarja", 5, 5, 205, 200));
  c.push_back(ComboBox(kAuxClassCombo, 12, 18, 70, 12));
  c.push_back(Edit(kAuxClassCount, 90, 18, 30, ES_READONLY));
  c.push_back(Text("kilpailijaa", 125, 18, 50));
  c.push_back(ListBox(kAuxClassList, 12, 35, 190, 162, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(GroupBox(kStatic, "Apusarja", 218, 5, 205, 120));
  c.push_back(ComboBox(kAuxAuxCombo, 225, 18, 70, 12));
  c.push_back(Edit(kAuxMemberCount, 303, 18, 30, ES_READONLY));
  c.push_back(Text("kilpailijaa", 338, 18, 50));
  c.push_back(ListBox(kAuxMemberList, 225, 35, 190, 85, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(GroupBox(kStatic, "Kilpailun apusarjat", 218, 130, 205, 75));
  c.push_back(CheckBox(kAuxBoxes, "Lis\xe4sarja", 225, 141, 60, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kAuxApply, "&Muuta valitun kilpailijan lis\xe4sarjatiedot", 5, 212, 205, 14));
  c.push_back(Button(kAuxEdit, "&Korjaa", 218, 212, 60, 14));
  // Enter goes to this button unless another button has the focus.
  c.push_back(DefaultButton(kAuxDone, "&Valmis", 363, 212, 60, 14));
  return t;
}

}  // namespace

// The template is built on the first call and lives until the program ends, so a caller may keep
// the reference.
const DialogTemplate& RegistrationTemplate() {
  static const DialogTemplate t = MakeRegistration();
  return t;
}

const DialogTemplate& AuxClassTemplate() {
  static const DialogTemplate t = MakeAuxClasses();
  return t;
}

}  // namespace tikora
