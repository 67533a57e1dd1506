// The template of the class draw dialog.
#include <string>

#include "starts/dialog_templates.h"
#include "starts/default_start_times.h"
#include "starts/draw_dialog.h"
#include "starts/fis_draw_dialog.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/missing_bibs_dialog.h"
#include "starts/pursuit_dialog.h"
#include "starts/sprint_final_dialog.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/start_dialogs.h"
#include "starts/start_shift_dialog.h"
#include "starts/three_round_finals_dialog.h"
#include "starts/three_round_points_dialog.h"
#include "starts/three_round_semis_dialog.h"
#include "starts/time_corrections.h"

namespace tikora {

using namespace platform;
using namespace draw_ids;

namespace {

// Labels and the group box share this id because no code needs to find them by number.
constexpr int kStatic = -1;
// LBS_NOTIFY makes a list report double clicks to the dialog, which the hint text at the bottom of
// the dialog relies on. LBS_SORT is not in the set, so these flags leave the rows in the order
// they are added.
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

// Callers pass a label the same y as the edit box beside it. The shift of 2 makes the bottoms
// meet: at y 18 the label covers 20 to 30 and the 12 high box 18 to 30.
ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

// Fills the control list through a reference into the template, from the options and present order
// on the left to the start parameters and new order on the right, then the bottom row. The radio
// button groups depend on the order of these calls. Captions are single byte text, with a-umlaut
// written as \xe4 and o-umlaut as \xf6.
DialogTemplate MakeDraw() {
  DialogTemplate t{"ARVONTA", "Sarjan arvonta", 0, 0, 480, 305, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "Arvonnan ohjeet", 5, 3, 230, 64));
  c.push_back(CheckBox(kKeepResult, "Vanha tulos siirret\xe4\xe4n yhteistulokseen", 10, 14, 220, 10));
  c.push_back(CheckBox(kResetPenalty, "Sakko/hyvitys nollataan", 10, 26, 220, 10));
  c.push_back(CheckBox(kSameBibs, "Entiset numerot s\xe4ilyv\xe4t", 10, 38, 220, 10));
  c.push_back(CheckBox(kSeparateClubs, "Samaa seuraa olevat erilleen", 10, 50, 220, 10));
  // Disabled, so the box only shows a state and the operator cannot tick it.
  c.push_back(CheckBox(kDrawn, "Sarja on arvottu", 5, 70, 100, 10, WS_DISABLED));
  c.push_back(Button(kInterleave, "Limit\xe4 a-ryhm\xe4t", 5, 83, 80, 14));
  c.push_back(Text("Valitse kaksi limitett\xe4viksi", 90, 83, 140));
  // Gives four boxes with ids 640 to 643, captions 1 to 4 and left edges 5, 27, 49 and 71. The ids
  // must stay consecutive from kGroupBox1, and no other control may take 641 to 643.
  for (int group = 0; group < 4; ++group)
    c.push_back(CheckBox(kGroupBox1 + group, std::string(1, static_cast<char>('1' + group)), 5 + 22 * group, 101, 20, 10));
  c.push_back(Button(kRedrawGroup, "Arvo yksi arvontaryhm\xe4", 95, 99, 100, 14));
  c.push_back(Edit(kMessage, 5, 117, 230, ES_READONLY));
  c.push_back(Text("Arvontaryhm\xe4, numero, kilpailija", 5, 131, 230));
  c.push_back(ListBox(kPresentList, 5, 145, 230, 118, kPlainList));

  c.push_back(Text("Edellisen sarjan suurin numero", 245, 3, 110));
  // ES_READONLY marks the fields that show a value; the boxes without it, such as the spare bibs
  // and the first bib, take input.
  c.push_back(Edit(kPreviousBib, 360, 3, 40, ES_READONLY));
  c.push_back(Text("+", 405, 3, 8));
  c.push_back(Edit(kSpareBibs, 415, 3, 25));
  c.push_back(Text("Sarjan aloitusnumero", 245, 18, 110));
  c.push_back(Edit(kFirstBib, 360, 18, 40));
  c.push_back(Text("Edellisen sarjan viimeinen l\xe4ht\xf6", 245, 33, 110));
  c.push_back(Edit(kPreviousLatest, 360, 33, 60, ES_READONLY));
  // The literal is split because a hex escape takes every hex digit that follows it: joined, the
  // first a of aika would become part of \xf6.
  c.push_back(Text("Sarjan l\xe4ht\xf6" "aika", 245, 48, 110));
  c.push_back(Edit(kFirstStart, 360, 48, 60));
  c.push_back(Text("Sarjan l\xe4ht\xf6v\xe4li", 245, 63, 110));
  c.push_back(Edit(kInterval, 360, 63, 40));
  c.push_back(Text("Rinnan l\xe4htee", 245, 78, 110));
  c.push_back(Edit(kParallel, 360, 78, 40));
  c.push_back(Edit(kAthletes, 360, 93, 40, ES_READONLY));
  c.push_back(Text("kilpailijaa", 405, 93, 50));
  c.push_back(Text("Kesto", 245, 108, 110));
  c.push_back(Edit(kDuration, 360, 108, 60, ES_READONLY));
  c.push_back(Button(kChain, "Edellisen sarjan &viimeiseen lis\xe4\xe4", 245, 124, 150, 14));
  c.push_back(Button(kRecalculate, "Laske &uudelleen", 245, 142, 80, 14));
  // WS_GROUP opens a radio group that runs until the next control with that style, so the button
  // added next belongs to it. A control inserted between the two must not carry WS_GROUP.
  c.push_back(RadioButton(kByBib, "Numerosta", 330, 144, 55, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kByTime, "Ajasta", 390, 144, 50, 10));
  c.push_back(Button(kRanking, "&Rankingpisteiden mukaan j\xe4rj.", 245, 159, 110, 14));
  // A new WS_GROUP starts here; without it the sort direction would share a group with the two
  // buttons for recalculating.
  c.push_back(RadioButton(kSmallestFirst, "Pienin ensin", 360, 161, 55, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kGreatestFirst, "Suurin ensin", 418, 161, 57, 10));
  c.push_back(Text("Uusi l\xe4ht\xf6j\xe4rjestys", 245, 175, 230));
  // Height 74 from y 189 ends at 263, level with the list on the left (145 + 118) and just above
  // the button row at 268.
  c.push_back(ListBox(kNewList, 245, 189, 230, 74, kPlainList));

  c.push_back(Edit(kClassNumber, 5, 268, 25, ES_READONLY));
  // The ids of the two step buttons, the class combo and the done button equal kDrawPrevious,
  // kDrawNext, kDrawClassCombo and kDrawDone, so they must change together.
  c.push_back(Button(kPrevious, "&Edellinen", 35, 268, 45, 14));
  c.push_back(Button(kNext, "&Seuraava", 85, 268, 45, 14));
  c.push_back(ComboBox(kClassCombo, 135, 268, 60, 12));
  c.push_back(DefaultButton(kDrawThis, "&Arvo t\xe4m\xe4 sarja", 200, 268, 70, 14));
  c.push_back(Button(kDrawAll, "&Kaikki kerralla", 275, 268, 65, 14));
  c.push_back(Button(kDrawSeveral, "Arvo &Useita sarjoja yhdess\xe4", 345, 268, 130, 14));
  c.push_back(Button(kStartList, "&L\xe4ht\xf6lista", 5, 286, 60, 14));
  c.push_back(Text("Voit muuttaa kilpailijan tietoja tuplaklikkaamalla listan rivi\xe4", 70, 286, 300));
  c.push_back(Button(kDone, "&Tehty", 415, 286, 60, 14));
  return t;
}

}  // namespace

// The template is built at the first call and kept until the program ends, so callers may hold the
// reference.
const DialogTemplate& DrawDialogTemplate() {
  static const DialogTemplate t = MakeDraw();
  return t;
}

// The vector holds pointers and not copies, so every function named here must return a reference
// to a template that outlives the call.
std::vector<const DialogTemplate*> StartsDialogTemplates() {
  return {&DrawDialogTemplate(), &DefaultTimesTemplate(), &StartShiftTemplate(), &CorrectionsTemplate(),
          &MissingBibsTemplate(), &SprintStartTemplate(), &MassStartTemplate(), &FisDrawTemplate(), &PursuitTemplate(), &SprintSchemeTemplate(),
          &SprintFinalTemplate(), &FisSprintQuartersTemplate(),
          &FisSprintSemisTemplate(), &FisSprintFinalsTemplate(),
          &ThreeRoundSemisTemplate(), &ThreeRoundFinalsTemplate(),
          &ThreeRoundPointsTemplate()};
}

}  // namespace tikora
