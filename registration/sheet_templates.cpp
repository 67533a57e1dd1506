// Templates of the competitor and class sheet pages.
#include <string>
#include <vector>

#include "registration/class_sheet.h"
#include "registration/checks_dialog.h"
#include "registration/class_maintenance.h"
#include "registration/clipboard_registration.h"
#include "registration/class_sheet_internal.h"
#include "registration/club_envelope_dialog.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/dialog_templates.h"
#include "registration/mass_registration.h"
#include "registration/registration_status.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_teams_dialog.h"
#include "registration/sheet_controls.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

// Given to labels and frames that need no lookup by id. Many controls on one page share it, so it
// can't single out a control; a label or frame that must be reached by itself takes its own id, as
// kCodeLabel and kGroupBox do.
constexpr int kStatic = -1;
// Boxes are 12 high, so a step of 15 leaves 3 free between two rows.
constexpr int kRowHeight = 15;

// Row 0 starts at 5 and row 9 at 5 + 9 * 15 = 140. Changing the start or the step moves the
// row-based controls, but not those placed with plain numbers, such as the side columns of the
// split, lap and control pages.
int RowY(int row) { return 5 + row * kRowHeight; }

// A label and its control side by side in one of two columns.
void Field(DialogTemplate& t, int column, int row, std::string label, ControlTemplate control) {
  // Column 0 begins at 5 and column 1 at 155. A label takes 72, then 2 are left free, and the box
  // gets 71, so boxes span 79 to 150 and 229 to 300. The right column thus ends exactly at the
  // page width set in Page.
  const int x = 5 + column * 150;
  // The label goes in before its control and the two stay adjacent: ClassStartTemplate finds the
  // label again as the last but one entry. The 2 added to y brings the text level with the text
  // inside the 12-high box.
  t.controls.push_back(Label(kStatic, std::move(label), x, RowY(row) + 2, 72, 10));
  // Position and size are both overwritten, so whatever geometry the caller gave is lost. A
  // control that needs another width or height can't go through Field and is pushed by hand.
  control.x = x + 74;
  control.y = RowY(row);
  control.cx = 71;
  control.cy = 12;
  t.controls.push_back(std::move(control));
}

// The zeros are placeholders that Field replaces, so an Edit pushed directly would have no size.
// ES_AUTOHSCROLL lets the text grow longer than the 71-wide box; extra adds styles such as
// ES_READONLY or ES_NUMBER.
ControlTemplate Edit(int id, uint32_t extra = 0) { return EditBox(id, 0, 0, 0, 0, ES_AUTOHSCROLL | extra); }

// Uses the same left edges as Field, 5 and 155, but the text belongs to the box itself and gets
// the full 140, so a check box and a labelled field can't share a row of one column.
void Check(DialogTemplate& t, int column, int row, int id, std::string text, uint32_t extra = 0) {
  t.controls.push_back(CheckBox(id, std::move(text), 5 + column * 150, RowY(row), 140, 12, extra));
}

// Each page below starts here, which keeps them equally wide; just the height differs. WS_CHILD is
// needed because a page lives inside its sheet's window instead of standing alone.
DialogTemplate Page(std::string name, std::string caption, int height) {
  DialogTemplate t;
  t.name = std::move(name);
  t.caption = std::move(caption);
  t.cx = 300;
  t.cy = height;
  t.style = WS_CHILD | WS_CAPTION;
  return t;
}

// A point page's list with its column headings above it, over the list's tab stops.
struct Heading {
  // A bare pointer is enough because the headings are string literals, which last as long as the
  // program.
  const char* text;
  int x, cx;
};
// Heading positions count from the page edge while tab stops count from the list's, which lies at
// 5. On the lap page the stops 35, 80, 125 and 145 therefore have headings at 40, 85, 130 and 150.
// Move a stop and its heading must move too. LBS_USETABSTOPS makes the list expand the tabs in its
// rows, and LBS_NOTIFY lets the page hear of selections.
void HeadedPointList(DialogTemplate& t, std::initializer_list<Heading> headings, int cx, int cy) {
  for (const Heading& h : headings) t.controls.push_back(Label(kStatic, h.text, h.x, 5, h.cx, 10));
  t.controls.push_back(ListBox(kPointList, 5, 16, cx, cy, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_USETABSTOPS));
}

// A box of the column beside the list with its label above it.
void LabelAbove(DialogTemplate& t, const char* label, int x, int y, int labelWidth, ControlTemplate control) {
  // Only the position is replaced here; unlike Field, the control keeps the width and height it
  // came with. The box lands 11 below the label, so y = 44 puts it at 55, and a spin button beside
  // it must be given that sum by hand.
  t.controls.push_back(Label(kStatic, label, x, y, labelWidth, 10));
  control.x = x;
  control.y = y + 11;
  t.controls.push_back(std::move(control));
}

// Left column for the person's data, right column for the place in the competition. The order of
// the pushes is also the order in which Tab walks the page, so a new field belongs where the user
// should meet it.
DialogTemplate IdentityTemplate() {
  DialogTemplate t = Page("Urheilijan_ID_tiedot", "Nimi", 200);
  Field(t, 0, 0, "Nimi", Edit(kName));
  Field(t, 0, 1, "Seura", Edit(kClub));
  Field(t, 0, 2, "Lisenssinumero", Edit(kLicence));
  Field(t, 0, 3, "FIS-Koodi", Edit(kFisCode));
  Field(t, 0, 4, "Maa/Piiri/luokitus", Edit(kNation));
  Field(t, 0, 5, "Tunnisteet", Edit(kTags));
  Field(t, 0, 6, "L\xe4ht\xf6numero", Edit(kBib));
  Field(t, 0, 7, "Syntym\xe4vuosi", Edit(kYear));
  Field(t, 1, 0, "Sarja", ComboBox(kClass, 0, 0, 0, 0));
  Field(t, 1, 1, "L\xe4ht\xf6rata", Edit(kTrack));
  // The leg and the team are shown but can't be typed over on this page.
  Field(t, 1, 2, "Osuus", Edit(kLeg, ES_READONLY));
  Field(t, 1, 3, "Joukkue- tunniste", Edit(kTeam, ES_READONLY));
  Check(t, 1, 4, kLateEntry, "J\xe4lki-ilm.");
  Check(t, 1, 5, kUseReader, "K\xe4yt\xe4 sirulukijaa");
  t.controls.push_back(Button(kTrimName, "&Trimmaa nime\xe4", 155, RowY(6), 80, 12));
  // WS_GROUP opens a radio group that runs until the next control with the same style. The
  // draw-group radios open their own at kGroupLowest; without that, both sets would count as one
  // group and a choice in one could clear the other.
  t.controls.push_back(RadioButton(kMale, "Mies", 5, RowY(9), 60, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kFemale, "Nainen", 70, RowY(9), 60, 12));
  t.controls.push_back(GroupBox(kGroupBox, "Arvontaryhm\xe4", 150, RowY(8) + 5, 145, 30));
  t.controls.push_back(RadioButton(kGroupLowest, "Alin", 155, RowY(9) + 3, 30, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kGroup2, "2", 190, RowY(9) + 3, 25, 12));
  t.controls.push_back(RadioButton(kGroup3, "3", 220, RowY(9) + 3, 25, 12));
  t.controls.push_back(RadioButton(kGroupHot, "Kuuma", 250, RowY(9) + 3, 40, 12));
  return t;
}

DialogTemplate ResultTemplate() {
  DialogTemplate t = Page("Urheilijan_muut_tiedot", "Tulos", 215);
  // The literal is cut after \xf6 because a hex escape takes in as many hex digits as follow, and
  // the "a" of "aika" is one. The compiler joins the two pieces again. No cut is needed before
  // letters such as "n" or "r". The escapes are single Latin-1 bytes.
  Field(t, 0, 0, "L\xe4ht\xf6" "aika(sadasosina)", Edit(kStart));
  Field(t, 0, 1, "Sakko/hyvitys", Edit(kPenalty));
  Field(t, 0, 2, "Maaliaika(sadasosina)", Edit(kFinish));
  // A disabled box can't take the focus at all, whereas the read-only net time in the next row can
  // still be selected and copied.
  Field(t, 0, 3, "Tulos", Edit(kResult, WS_DISABLED));
  Field(t, 0, 4, "Nettoaika", Edit(kNetTime, ES_READONLY));
  Field(t, 0, 5, "Sijoitus", Edit(kRank));
  Field(t, 0, 6, "FIS-Pisteet", Edit(kFisPoints));
  Field(t, 0, 7, "Pisteet", Edit(kPoints));
  Field(t, 0, 8, "Kierrosm\xe4\xe4r\xe4", Edit(kLaps, ES_READONLY));
  // Row 9 stays empty to part the buttons from the fields. The ampersand marks the access key:
  // here it stands before the l, since P already belongs to the button for the finish time.
  t.controls.push_back(Button(kReturnStart, "Peruuta &l\xe4ht\xf6" "aika", 5, RowY(10), 70, 12));
  t.controls.push_back(Button(kReturnFinish, "&Peruuta maaliaika", 80, RowY(10), 70, 12));
  t.controls.push_back(Button(kCompute, "&Tuloslaskenta", 5, RowY(11), 70, 12));
  t.controls.push_back(Button(kComment, "&Kommentin teko", 80, RowY(11), 70, 12));
  Check(t, 1, 0, kFromResult, "Laske tuloksesta");
  // Disabled, so the tick only reports that a comment exists; the user can't set it.
  Check(t, 1, 1, kHasComment, "Kommentti l\xf6ytyy", WS_DISABLED);
  // The order here is the order on the screen and for Tab. These are check boxes and not radios,
  // so the template by itself lets several be on together; which of them exclude each other must
  // be settled outside it.
  const std::pair<int, const char*> status[] = {
      {kDsq, "Hyl\xe4tty (DSQ)"},
      {kDns, "Poisj\xe4\xe4nyt (DNS)"},
      {kDoctor, "L\xe4\xe4k\xe4rin tod (DNS)"},
      {kDnf, "Keskeytt\xe4nyt (DNF)"},
      {kCsp, "Suoritus keskeytetty (CSP)"},
      {kLapped, "Yl\xf6sajettu (LPD)"},
      {kRal, "Sijoitettu viimeiseksi (RAL)"},
      {kOutside, "Kilpailun ulkopuolella"},
      {kOwnStart, "Todellinen l\xe4ht\xf6" "aika"},
      {kMassStart, "Yhteisl\xe4hd\xf6ss\xe4"},
      {kRankGiven, "Sijoitus on annettu"},
  };
  // Rows 0 and 1 are taken by the two boxes above. The eleven entries fill rows 2 to 12, the last
  // at y 185 to 197 of a page 215 high, so there is room for one more.
  int row = 2;
  for (const auto& [id, text] : status) Check(t, 1, row++, id, text);
  return t;
}

DialogTemplate SplitPageTemplate() {
  DialogTemplate t = Page("Urhen_Valiaika", "V\xe4liajat", 200);
  // Headings over the list's tab stops 45, 100, 145 and 165.
  HeadedPointList(t, {{"Kohta", 7, 38}, {"Ohitushetki", 50, 52}, {"NettoV\xe4liaika", 105, 45}, {"Brutto", 150, 23},
                      {"Sija", 174, 28}},
                  200, 140);
  // The list spans 5 to 205, so this column starts 7 to the right of it.
  LabelAbove(t, "Ohitushetki", 212, 16, 80, EditBox(kSplitPassing, 0, 0, 80, 12));
  LabelAbove(t, "Sakkom\xe4\xe4r\xe4", 212, 44, 80, EditBox(kSplitMisses, 0, 0, 55, 12, ES_AUTOHSCROLL));
  // Placed by hand against the box before it: 212 + 55 wide + 1 gives 268, and the label's y 44 +
  // 11 gives 55. A change to that box must be carried over here.
  t.controls.push_back(UpDown(kSplitMissesSpin, 268, 55, 12, 12, 0));
  t.controls.push_back(Button(kSplitChange, "&Muuta", 212, 75, 80, 14));
  t.controls.push_back(Button(kSplitDelete, "&Poista", 212, 93, 80, 14));
  t.controls.push_back(Button(kSplitSort, "&J\xe4rjest\xe4 ajan mukaan", 212, 111, 80, 14));
  t.controls.push_back(CheckBox(kSplitReturn, "Palauta aika perusn\xe4ytt\xf6\xf6n", 5, 162, 200, 12));
  return t;
}

DialogTemplate LapPageTemplate() {
  DialogTemplate t = Page("Urhen_Kierrokset", "Kierrokset", 200);
  // Headings over the list's tab stops 35, 80, 125 and 145.
  HeadedPointList(t, {{"Kohta", 7, 30}, {"Ohitushetki", 40, 44}, {"Kokonaisaika", 85, 45}, {"Sija", 130, 18},
                      {"Kierrosaika", 150, 50}},
                  200, 140);
  LabelAbove(t, "Ohitushetki", 212, 16, 80, EditBox(kLapPassing, 0, 0, 80, 12));
  // ES_NUMBER stops other characters from being typed, but pasted text can still hold them and the
  // box can be empty, so a reader of the value has to cope with both.
  LabelAbove(t, "Kierros", 212, 44, 40, EditBox(kLapNumber, 0, 0, 40, 12, ES_AUTOHSCROLL | ES_NUMBER));
  t.controls.push_back(UpDown(kLapSpin, 253, 55, 12, 12, 0));
  t.controls.push_back(Label(kStatic, "Max. m\xe4\xe4r\xe4", 212, 72, 45, 10));
  t.controls.push_back(EditBox(kLapMax, 260, 70, 32, 12, ES_READONLY));
  // The line break puts "Nopein/" beside the box at 86 and "hitain" beside the one at 100; the
  // height of 20 covers both lines.
  t.controls.push_back(Label(kStatic, "Nopein/\nhitain", 212, 86, 40, 20));
  t.controls.push_back(EditBox(kLapFastest, 252, 86, 40, 12, ES_READONLY));
  t.controls.push_back(EditBox(kLapSlowest, 252, 100, 40, 12, ES_READONLY));
  // Four buttons in two rows of two: 38 wide at 212 and 254, with a gap of 4, ending at 292 inside
  // the 300-wide page.
  t.controls.push_back(Button(kLapChange, "&Muuta", 212, 118, 38, 14));
  t.controls.push_back(Button(kLapAdd, "&Lis\xe4\xe4", 254, 118, 38, 14));
  t.controls.push_back(Button(kLapDelete, "&Poista", 212, 136, 38, 14));
  t.controls.push_back(Button(kLapSort, "&J\xe4rjest\xe4", 254, 136, 38, 14));
  return t;
}

DialogTemplate ControlPageTemplate() {
  DialogTemplate t = Page("URHEN_RASTIT", "Rastit", 200);
  // Headings over the list's tab stops 35, 90, 135, 160 and 210.
  HeadedPointList(t, {{"Rasti", 7, 28}, {"Leimausaika", 40, 50}, {"Kokonaisaika", 95, 45}, {"Sija", 140, 20},
                      {"Rastiv\xe4li", 165, 45}, {"Sija", 215, 20}},
                  235, 120);
  // The list with its six headings is 235 wide here and ends at 240, so the side column starts at
  // 246 and its controls are at most 50 wide.
  LabelAbove(t, "Rasti", 246, 16, 45, EditBox(kPunchControl, 0, 0, 45, 12, ES_AUTOHSCROLL | ES_NUMBER));
  LabelAbove(t, "Leimausaika", 246, 44, 50, EditBox(kPunchTime, 0, 0, 50, 12));
  t.controls.push_back(Button(kPunchChange, "&Muuta", 246, 75, 50, 14));
  t.controls.push_back(Button(kPunchAdd, "&Lis\xe4\xe4", 246, 93, 50, 14));
  t.controls.push_back(Button(kPunchDelete, "&Poista", 246, 111, 50, 14));
  t.controls.push_back(Button(kPunchPrint, "&Tulosta", 246, 129, 50, 14));
  t.controls.push_back(Label(kStatic, "Tunnisteet", 5, 145, 45, 10));
  t.controls.push_back(EditBox(kPunchTags, 55, 143, 120, 12));
  t.controls.push_back(CheckBox(kPunchAccepted, "Leimaukset hyv\xe4ksytty", 5, 162, 150, 12));
  return t;
}

DialogTemplate ExtrasPageTemplate() {
  DialogTemplate t = Page("URHEILIJAN_EXTRAT", "Extrat", 215);
  // Columns: estimate place, its two correct distances, the two estimates, their points,
  // the shooting hits.
  const int x[] = {22, 52, 84, 116, 148, 180, 214};
  // Runs parallel to x. An empty text stands for a column covered by the heading to its left:
  // "Oikeat" and "Arviot" each span two boxes. The loop skips those, and 30 is the widest a
  // heading can be without reaching the next column, as 22 + 30 = 52 shows.
  const char* headings[] = {"Rasti", "Oikeat", "", "Arviot", "", "Pisteet", "Ammunnat"};
  for (int k = 0; k < 7; ++k)
    if (*headings[k]) t.controls.push_back(Label(kStatic, headings[k], x[k], 5, k == 6 ? 40 : 30, 10));
  // One row for each estimate place, in the column order of x and not in the order of the ids,
  // which number the estimates before the correct distances. Swapping two entries would put a
  // value under the wrong heading.
  const int rows[2][7] = {
      {kExtraPlace1, kExtraCorrect11, kExtraCorrect12, kExtraEstimate11, kExtraEstimate12, kExtraEstPoints1,
       kExtraShooting1},
      {kExtraPlace2, kExtraCorrect21, kExtraCorrect22, kExtraEstimate21, kExtraEstimate22, kExtraEstPoints2,
       kExtraShooting2}};
  for (int r = 0; r < 2; ++r) {
    t.controls.push_back(Label(kStatic, r == 0 ? "1." : "2.", 7, 20 + r * 16, 12, 10));
    for (int k = 0; k < 7; ++k) {
      // Columns 1, 2 and 5 are the correct distances and the points, shown only. The place, the
      // estimates and the hits stay open for typing.
      const bool readOnly = k == 1 || k == 2 || k == 5;
      t.controls.push_back(EditBox(rows[r][k], x[k], 18 + r * 16, 28, 12, readOnly ? ES_READONLY : ES_AUTOHSCROLL));
    }
  }
  t.controls.push_back(Label(kStatic, "Arviopisteet", 116, 54, 60, 10));
  // x is 180, the same as the points column above, so the sum stands under the points it belongs
  // to.
  t.controls.push_back(EditBox(kExtraEstSum, 180, 52, 28, 12, ES_READONLY));
  t.controls.push_back(Label(kStatic, "Ammuntapisteet", 116, 70, 60, 10));
  t.controls.push_back(EditBox(kExtraShootPoints, 180, 68, 28, 12, ES_READONLY));
  t.controls.push_back(Label(kStatic, "Hiihtoaika", 7, 88, 45, 10));
  t.controls.push_back(EditBox(kExtraSkiTime, 52, 86, 60, 12, ES_READONLY));
  t.controls.push_back(EditBox(kExtraTimePoints, 116, 86, 40, 12));
  t.controls.push_back(Label(kStatic, "Pisteet yhteens\xe4", 7, 106, 70, 10));
  t.controls.push_back(EditBox(kExtraTotal, 80, 104, 40, 12, ES_READONLY));
  t.controls.push_back(GroupBox(kExtraAuxGroup, "Mahdolliset apusarjat", 5, 124, 290, 80));
  // BS_AUTOCHECKBOX makes the box flip its own tick when clicked, with no help from the page
  // procedure.
  t.controls.push_back(CheckBox(kExtraAuxBoxes, "Apusarja", 12, 136, 44, 10, BS_AUTOCHECKBOX));
  return t;
}

DialogTemplate ClassNameTemplate() {
  DialogTemplate t = Page("Sarjan_nimi_tiedot", "Tunnus", 225);
  t.controls.push_back(Label(kStatic, "Aseta j\xe4rjestysnumero ja paina Vaihda", 5, RowY(0) + 2, 145, 10));
  // Pushed by hand because the number and its button share a row; Field would stretch the box to
  // 71 and leave no room.
  t.controls.push_back(EditBox(kOrderNumber, 75, RowY(1), 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  t.controls.push_back(Button(kMoveClass, "&Vaihda", 110, RowY(1), 40, 12));
  // The label has an id of its own, which Field can't give, so this row is laid out by hand with
  // nearly the same measures. ES_UPPERCASE on the box turns letters into capitals as they are
  // typed.
  t.controls.push_back(Label(kCodeLabel, "Sarjan tunnus", 5, RowY(2) + 2, 68, 10));
  t.controls.push_back(EditBox(kCode, 75, RowY(2), 75, 12, ES_AUTOHSCROLL | ES_UPPERCASE));
  Field(t, 0, 3, "Sarjan nimi", Edit(kClassName));
  Field(t, 0, 4, "Matka km", Edit(kDistance));
  Field(t, 0, 5, "Tyyli/laji/yms", Edit(kTechnique));
  Field(t, 0, 6, "L\xe4ht\xf6paikan tunnus", Edit(kStartPlace));
  t.controls.push_back(Button(kMakeName, "Rakenna oletusnimi", 75, RowY(7), 75, 12));
  Check(t, 1, 0, kTimePlaces, "Aika m\xe4\xe4r\xe4\xe4 sijoituksen");
  Check(t, 1, 1, kFitness, "Kuntosarja, ei tulosta");
  Check(t, 1, 2, kAuxiliary, "Sarja on apusarja");
  Check(t, 1, 3, kTeamResult, "Joukkueen tulos");
  Check(t, 1, 4, kOneOnly, "Ei yhteisaikaa, vain yksi");
  Check(t, 1, 5, kInPoints, "Mukana pisteiss\xe4");
  Check(t, 1, 6, kDrawn, "Sarja on arvottu");
  // The frame runs from 110 to 172 and holds rows 8 to 10, whose last box ends at 167.
  t.controls.push_back(GroupBox(kStatic, "Onko sprinttikisan sarja", 150, RowY(7), 145, 62));
  t.controls.push_back(CheckBox(kSprint, "On", 155, RowY(8), 30, 12));
  // The four rounds form a single group although they stand on two rows; grouping follows the
  // order of the pushes, not the position.
  t.controls.push_back(RadioButton(kQualification, "Karsintasarja", 155, RowY(9), 65, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kHeat, "Alkuer\xe4", 225, RowY(9), 65, 12));
  t.controls.push_back(RadioButton(kSemiFinal, "V\xe4lier\xe4", 155, RowY(10), 65, 12));
  t.controls.push_back(RadioButton(kFinal, "Finaali", 225, RowY(10), 65, 12));
  // WS_GROUP on this check box closes the radio group of the sprint rounds. The first precision
  // radio carries the style again, to start a separate group, so choosing a precision leaves the
  // round alone.
  Check(t, 1, 12, kOwnPrecision, "Oma ajanottotarkkuus", WS_GROUP);
  t.controls.push_back(RadioButton(kSeconds, "1 s.", 155, RowY(13), 40, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kTenths, "1/10", 200, RowY(13), 40, 12));
  t.controls.push_back(RadioButton(kHundredths, "1/100", 245, RowY(13), 45, 12));
  return t;
}

DialogTemplate ClassStartTemplate() {
  DialogTemplate t = Page("Sarjan_lahtoajat", "L\xe4ht\xf6" "aika", 170);
  // The left column takes what is typed for this class. The right one is read-only for comparison:
  // the last start of the previous class above, and this class's own last start and size below.
  t.controls.push_back(Label(kStatic, "T\xe4m\xe4n sarjan ensimm\xe4inen", 5, RowY(0) + 2, 140, 10));
  Field(t, 0, 1, "L\xe4ht\xf6" "aika", Edit(kFirstStart));
  Field(t, 0, 2, "L\xe4ht\xf6numero", Edit(kFirstBib));
  t.controls.push_back(Label(kStatic, "Edellisen sarjan viimeinen", 155, RowY(0) + 2, 140, 10));
  Field(t, 1, 1, "L\xe4ht\xf6" "aika", Edit(kPreviousStart, ES_READONLY));
  Field(t, 1, 2, "L\xe4ht\xf6numero", Edit(kPreviousBib, ES_READONLY));
  t.controls.push_back(Label(kStatic, "T\xe4m\xe4n sarjan viimeinen", 155, RowY(3) + 2, 140, 10));
  Field(t, 1, 4, "L\xe4ht\xf6" "aika", Edit(kLastStart, ES_READONLY));
  Field(t, 1, 5, "L\xe4ht\xf6numero", Edit(kLastBib, ES_READONLY));
  Field(t, 1, 6, "Kilpailijoita", Edit(kAthletes, ES_READONLY));
  Field(t, 0, 4, "Vara\nnumerot", Edit(kReserve));
  // The label is written on two lines: it takes the height of two beside its edit.
  t.controls[t.controls.size() - 2].y = RowY(4) - 3;
  // Counting back from the end works only right after the Field call, which leaves the label last
  // but one; a push in between would resize the wrong control. The label now covers 62 to 79 and
  // stays clear of the text at 82, while the edit keeps its place at 65.
  t.controls[t.controls.size() - 2].cy = 17;
  t.controls.push_back(Label(kStatic, "L\xe4ht\xf6v\xe4li sekunteina ja yht\xe4" "aikaa l\xe4htij\xe4t", 5, RowY(5) + 2, 140, 10));
  Field(t, 0, 6, "L\xe4ht\xf6v\xe4li", Edit(kInterval));
  Field(t, 0, 7, "Yht\xe4" "aikaa", Edit(kParallel));
  Check(t, 0, 8, kWholeSeconds, "Ajat annetaan ilman sekunnin osia");
  t.controls.push_back(Button(kChain, "Laske ajat numeroista", 5, RowY(9), 90, 12));
  t.controls.push_back(Button(kMakeDefaults, "Tee n\xe4ist\xe4 oletusarvot", 100, RowY(9), 90, 12));
  return t;
}

// Has no LBS_USETABSTOPS, unlike the list of HeadedPointList, so rows meant for these lists can't
// rely on tabs to line up columns.
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

DialogTemplate ClassFeeTemplate() {
  DialogTemplate t = Page("Sarjan_maksu_tiedot", "Kilpailumaksut", 170);
  t.controls.push_back(Label(kStatic, "Ilmoittautumismaksu, t\xe4ysin\xe4 euroina", 5, RowY(0) + 2, 150, 10));
  // The labels here need 150, twice what Field allows, so the boxes are set by hand at 160.
  t.controls.push_back(EditBox(kFee, 160, RowY(0), 60, 12));
  t.controls.push_back(Label(kStatic, "J\xe4lki-ilmoittautumisen lis\xe4maksu", 5, RowY(1) + 2, 150, 10));
  t.controls.push_back(EditBox(kLateFee, 160, RowY(1), 60, 12));
  t.controls.push_back(Button(kMakeFeeDefaults, "Tee n\xe4ist\xe4 maksuista perusmaksut", 5, RowY(2) + 3, 140, 13));
  t.controls.push_back(
      GroupBox(kStatic, "Ilmoittautumismaksut yhteens\xe4 (t\xe4ysin\xe4 euroina)", 5, RowY(4), 290, 36));
  t.controls.push_back(Label(kStatic, "Maksut", 12, RowY(5) + 2, 30, 10));
  // The three sums are read-only: on this page only the two fees above can be typed.
  t.controls.push_back(EditBox(kFeeSum, 44, RowY(5), 50, 12, ES_READONLY));
  t.controls.push_back(Label(kStatic, "Lis\xe4maksut", 100, RowY(5) + 2, 45, 10));
  t.controls.push_back(EditBox(kLateFeeSum, 147, RowY(5), 50, 12, ES_READONLY));
  t.controls.push_back(Label(kStatic, "Yhteens\xe4", 203, RowY(5) + 2, 35, 10));
  t.controls.push_back(EditBox(kFeeTotal, 240, RowY(5), 50, 12, ES_READONLY));
  t.controls.push_back(CheckBox(kFeeHasComment, "Sarjassa on kommenttitietoa", 5, RowY(7) + 3, 130, 12, WS_DISABLED));
  t.controls.push_back(Button(kEditComment, "&Muuta kommenttia", 140, RowY(7) + 3, 80, 13));
  return t;
}

DialogTemplate ClassRelayTemplate() {
  DialogTemplate t = Page("Sarjan_viesti_tiedot", "Viesti", 170);
  t.controls.push_back(GroupBox(kStatic, "Viestikilpailun numerointi", 5, RowY(0), 290, 96));
  // Two separate radio groups share the frame: individual or relay here, and the way of numbering
  // from kLegFirst on. The numbering radios are set in to 22 to show that they belong to the relay
  // choice.
  t.controls.push_back(RadioButton(kIndividual, "Yksil\xf6kilpailu", 12, RowY(1), 150, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kRelay, "Viestikilpailu, osuuksien kokonaism\xe4\xe4r\xe4", 12, RowY(2), 160, 12));
  t.controls.push_back(EditBox(kLegCount, 175, RowY(2), 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  // The patterns in the texts show where the leg's digit stands. For leg 2 and team number 34 the
  // first form reads 234 and the next one 342; with the third, all legs carry the same number.
  t.controls.push_back(RadioButton(kLegFirst, "Osuus ensimm\xe4isen\xe4 1xx, 2xx", 22, RowY(3), 150, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kLegLast, "Osuus viimeisen\xe4 xx1, xx2", 22, RowY(4), 150, 12));
  t.controls.push_back(RadioButton(kSameBib, "Sama numero joka osuudella", 22, RowY(5), 150, 12));
  t.controls.push_back(Label(kStatic, "Osuuksien sarjat", 180, RowY(3) + 2, 100, 10));
  t.controls.push_back(ComboBox(kLegClasses, 180, RowY(4), 100, 12));
  t.controls.push_back(
      Label(kStatic, "Jos PariSprintti, niin joukkueen koko, muuten tyhj\xe4\xe4", 5, RowY(7) + 2, 200, 10));
  // By its label the box is left empty unless the class is a pair sprint, so empty is an ordinary
  // value here.
  t.controls.push_back(EditBox(kPairSize, 210, RowY(7), 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  return t;
}

DialogTemplate ClassSplitTemplate() {
  DialogTemplate t = Page("Sarjan_valiajat", "V\xe4liajat ja kierrokset", 215);
  t.controls.push_back(ListBox(kPointList, 5, RowY(0), 120, 140, kPlainList));
  t.controls.push_back(Label(kStatic, "Matka", 132, RowY(0) + 2, 40, 10));
  t.controls.push_back(EditBox(kSplitDistance, 175, RowY(0), 45, 12));
  t.controls.push_back(Label(kStatic, "tunnus", 228, RowY(0) + 2, 30, 10));
  t.controls.push_back(EditBox(kChannel, 260, RowY(0), 30, 12));
  t.controls.push_back(Label(kStatic, "Nopein ja hitain sallittu aika", 132, RowY(1) + 2, 160, 10));
  t.controls.push_back(EditBox(kFastest, 132, RowY(2), 55, 12));
  t.controls.push_back(EditBox(kSlowest, 192, RowY(2), 55, 12));
  // The word is hyphenated and broken by hand to fit the width of 163. A new width or wording
  // needs the break moved as well.
  t.controls.push_back(Label(kStatic, "Aika annetaan t\xe4ysin\xe4 se-\nkunteina, ei kymmenyksi\xe4. Tunnus on aikakanava.",
                             132, RowY(3), 163, 20));
  t.controls.push_back(Button(kFetchActual, "&Hae toteutuneet", 132, RowY(5), 78, 13));
  t.controls.push_back(Button(kNewSplit, "&Uusi", 215, RowY(5), 78, 13));
  t.controls.push_back(Button(kChangeLimits, "&Muuta aikarajat", 132, RowY(6) + 2, 78, 13));
  t.controls.push_back(Button(kDeleteSplit, "&Poista", 215, RowY(6) + 2, 78, 13));
  t.controls.push_back(Button(kCopySplits, "&Kopioi sarjasta", 132, RowY(7) + 4, 78, 13));
  t.controls.push_back(Button(kComputeFromFinish, "&Laske maalin perusteella", 214, RowY(7) + 4, 80, 13));
  // The lap limits have their own boxes, kLapLower and kLapUpper, apart from kFastest and kSlowest
  // above, which belong to the split points.
  t.controls.push_back(GroupBox(kStatic, "Kierrokset ja nopein/hitain kierrosaika", 5, RowY(10), 290, 34));
  t.controls.push_back(Label(kStatic, "Kierroksia", 12, RowY(11) + 2, 40, 10));
  t.controls.push_back(EditBox(kLapCount, 55, RowY(11), 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  t.controls.push_back(Label(kStatic, "Nopein", 95, RowY(11) + 2, 30, 10));
  t.controls.push_back(EditBox(kLapLower, 128, RowY(11), 55, 12));
  t.controls.push_back(Label(kStatic, "Hitain", 190, RowY(11) + 2, 30, 10));
  t.controls.push_back(EditBox(kLapUpper, 223, RowY(11), 55, 12));
  return t;
}

DialogTemplate ClassShootingTemplate() {
  DialogTemplate t = Page("Sarjan_ammunta", "Sakot", 170);
  t.controls.push_back(Label(kStatic, "Ammuntapisteet", 5, RowY(0) + 2, 120, 10));
  t.controls.push_back(ListBox(kPointList, 5, RowY(1), 130, 120, kPlainList));
  // The frame surrounds only what is typed for a new point, rows 1 to 3. The buttons stand outside
  // it because deleting and copying don't use those boxes.
  t.controls.push_back(GroupBox(kStatic, "Uusi ammuntapiste", 145, RowY(0), 150, 64));
  t.controls.push_back(Label(kStatic, "Matka", 152, RowY(1) + 2, 70, 10));
  t.controls.push_back(EditBox(kShootDistance, 225, RowY(1), 60, 12));
  t.controls.push_back(Label(kStatic, "Sakkoa/hutilaukaus", 152, RowY(2) + 2, 70, 10));
  t.controls.push_back(EditBox(kPenaltyPerMiss, 225, RowY(2), 60, 12));
  t.controls.push_back(Label(kStatic, "Aika ilman sekunnin osia", 152, RowY(3) + 2, 135, 10));
  t.controls.push_back(Button(kAddShooting, "&Lis\xe4\xe4", 145, RowY(5), 70, 13));
  t.controls.push_back(Button(kDeleteShooting, "&Poista", 225, RowY(5), 70, 13));
  t.controls.push_back(Button(kCopyShooting, "&Ota sarjasta", 145, RowY(6) + 3, 70, 13));
  return t;
}

DialogTemplate ClassMooseTemplate() {
  DialogTemplate t = Page("Sarjan_hh", "Hirven hiihto", 205);
  t.controls.push_back(GroupBox(kStatic, "Normaali, tupla, k\xe4vely", 5, RowY(0), 160, 78));
  // The fourth radio says that the class is none of the three kinds, so the group can express that
  // case without being left unticked.
  t.controls.push_back(RadioButton(kMooseNormalRadio, "Normaalikisa", 12, RowY(1), 145, 12, WS_GROUP | WS_TABSTOP));
  t.controls.push_back(RadioButton(kMooseDoubleRadio, "Tuplakisa", 12, RowY(2), 145, 12));
  t.controls.push_back(RadioButton(kMooseWalkRadio, "Hirvik\xe4vely", 12, RowY(3), 145, 12));
  t.controls.push_back(RadioButton(kMooseNoneRadio, "Ei hirvenhiihto- tai -juoksukisa", 12, RowY(4), 150, 12));
  t.controls.push_back(Label(kStatic, "Parhaat aikapisteet", 172, RowY(1) + 2, 75, 10));
  t.controls.push_back(EditBox(kBasePoints, 250, RowY(1), 40, 12));
  t.controls.push_back(GroupBox(kStatic, "Sarjan paras hiihto-/juoksutulos", 5, RowY(5) + 6, 290, 36));
  // kBestTime has the same number as kPairSize on the relay page, and kIsBest the same as kOneOnly
  // on the name page. This works because a control is looked up within its own page; two controls
  // sharing a number must not end up on one page.
  t.controls.push_back(EditBox(kBestTime, 12, RowY(6) + 6, 60, 12));
  t.controls.push_back(Label(kStatic, "Py\xf6ristetty", 80, RowY(6) + 8, 45, 10));
  t.controls.push_back(EditBox(kRounded, 127, RowY(6) + 6, 40, 12, ES_READONLY));
  t.controls.push_back(CheckBox(kIsBest, "On sarjan paras aika", 175, RowY(6) + 6, 110, 12));
  t.controls.push_back(GroupBox(kStatic, "Arvioinnin oikeat tulokset", 5, RowY(8) + 8, 200, 58));
  t.controls.push_back(Label(kStatic, "Arvio 1", 40, RowY(9) + 6, 50, 10));
  t.controls.push_back(Label(kStatic, "Arvio 2", 100, RowY(9) + 6, 50, 10));
  t.controls.push_back(Label(kStatic, "1.=", 12, RowY(10) + 4, 20, 10));
  // The first digit of the id is the row and the second the column. The numbers aren't
  // consecutive: 1388 between kEstimate12 and kEstimate21 is kRounded, so the boxes can't be
  // walked by counting up from kEstimate11.
  t.controls.push_back(EditBox(kEstimate11, 40, RowY(10) + 2, 50, 12));
  t.controls.push_back(EditBox(kEstimate12, 100, RowY(10) + 2, 50, 12));
  t.controls.push_back(Label(kStatic, "2.=", 12, RowY(11) + 4, 20, 10));
  t.controls.push_back(EditBox(kEstimate21, 40, RowY(11) + 2, 50, 12));
  t.controls.push_back(EditBox(kEstimate22, 100, RowY(11) + 2, 50, 12));
  return t;
}

DialogTemplate ClassCourseTemplate() {
  DialogTemplate t = Page("Sarjan_rata", "Rata", 170);
  t.controls.push_back(Label(kStatic, "Rata", 5, RowY(0) + 2, 30, 10));
  // CBS_DROPDOWNLIST allows a choice from the list but no typing, so the text is always one of the
  // entries or empty.
  t.controls.push_back(ComboBox(kCourseCombo, 40, RowY(0), 120, 12, CBS_DROPDOWNLIST | WS_VSCROLL));
  t.controls.push_back(Button(kChangeCourse, "&Vaihda", 170, RowY(0), 50, 13));
  t.controls.push_back(Label(kStatic, "Radan kontrollit:", 5, RowY(1) + 4, 120, 10));
  t.controls.push_back(ListBox(kPointList, 5, RowY(2) + 2, 215, 120, kPlainList));
  return t;
}

}  // namespace

// The templates are built on the first call and kept until the program ends, so the reference
// stays valid and later calls cost nothing. page must be 0 to 5, and the order is part of the
// contract: 0 is the identity page and 5 the extras.
const DialogTemplate& CompetitorPageTemplate(int page) {
  static const DialogTemplate pages[] = {
      IdentityTemplate(),
      ResultTemplate(),
      SplitPageTemplate(),
      LapPageTemplate(),
      ControlPageTemplate(),
      ExtrasPageTemplate(),
  };
  return pages[page];
}

// Works like CompetitorPageTemplate, with page from 0 to 7; for example 4 gives the splits.
// Inserting a page in the middle shifts the numbers of those after it, for the callers too.
const DialogTemplate& ClassPageTemplate(int page) {
  static const DialogTemplate pages[] = {
      ClassNameTemplate(),
      ClassStartTemplate(),
      ClassFeeTemplate(),
      ClassRelayTemplate(),
      ClassSplitTemplate(),
      ClassShootingTemplate(),
      ClassMooseTemplate(),
      ClassCourseTemplate(),
  };
  return pages[page];
}

// Hands out addresses and not copies, so what each function refers to must outlive the use of the
// list; for the sheet pages the static arrays see to that. InstallRegistrationRoom passes this
// function on for registering the templates, so a new dialog of the room has to be added here.
std::vector<const DialogTemplate*> RegistrationDialogTemplates() {
  std::vector<const DialogTemplate*> all;
  // kCompetitorPages and kClassPages must not exceed the 6 and 8 entries of the arrays above; a
  // page added to an array is listed only once its count grows too.
  for (int page = 0; page < kCompetitorPages; ++page) all.push_back(&CompetitorPageTemplate(page));
  for (int page = 0; page < kClassPages; ++page) all.push_back(&ClassPageTemplate(page));
  all.push_back(&RegistrationTemplate());
  all.push_back(&AuxClassTemplate());
  all.push_back(&ClassMaintenanceTemplate());
  all.push_back(&RelayTeamsTemplate());
  all.push_back(&RelayTeamDataTemplate());
  all.push_back(&RegistrationStatusTemplate());
  all.push_back(&ClubEnvelopeTemplate());
  all.push_back(&ChecksTemplate());
  all.push_back(&ClipboardRegistrationTemplate());
  all.push_back(&MassRegistrationTemplate());
  return all;
}

}  // namespace tikora
