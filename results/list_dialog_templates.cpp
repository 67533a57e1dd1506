// Templates of the list dialogs.
#include <cstdio>

#include "services/class_selection.h"
#include "platform/window/dialog.h"
#include "results/list_dialogs.h"

namespace tikora {

namespace {

using namespace platform;

// The order follows the codes of GetStartColumnCaption: index k names code k + 1, so "Matka" is
// code 1 and the blank choice at the end is code 6. Code 0, the tag, is missing here because its
// text differs between the two columns.
const char* const kStartColumnNames[] = {"Matka", "Sarjatunnus", "Lisenssinro", "FIS-code", "Maa/Piiri",
                                         "Tyhj\xe4"};

// Adds the seven choices of one list column with ids firstId to firstId + 6, so id minus firstId
// gives the column code. WS_GROUP stands on the first button alone: it ties the seven together,
// and the next control with that style ends the set.
void AddColumnRadios(std::vector<ControlTemplate>& c, int firstId, const char* tagName, int x) {
  c.push_back(RadioButton(firstId, tagName, x, 134, 80, 10, WS_GROUP | WS_TABSTOP));
  // Rows are 11 units apart. The last one, k = 5, starts at y 200 and ends at 210, just inside the
  // settings frame, which ends at 3 + 208 = 211; another choice would need a taller frame.
  for (int k = 0; k < 6; ++k) c.push_back(RadioButton(firstId + 1 + k, kStartColumnNames[k], x, 145 + 11 * k, 80, 10));
}

// The left half holds the settings inside one frame with their buttons below it, the right half
// the print commands with the fields they need. Controls are created in the order they are added,
// which is also the order the Tab key follows, so a new control belongs next to its neighbours.
DialogTemplate MakeStartListsTemplate() {
  DialogTemplate t{"LAHTO_LISTAT", "L\xe4ht\xf6listat", 0, 0, 400, 272, {}};
  auto& c = t.controls;
  // Frames and fixed labels share the id -1 and so cannot be told apart by id. A text that has to
  // be reached at run time needs an id of its own, as kStartSlotLabel and kListStatus have.
  c.push_back(GroupBox(-1, "Asetukset", 4, 3, 196, 208));
  c.push_back(CheckBox(kStartOwnClubBox, "Kokoonpanoissa jokaiselle j\xe4senelle oma seura n\xe4kyviin", 10, 14,
                       186, 10));
  c.push_back(CheckBox(kStartNoTimestampBox, "J\xe4t\xe4 sivun aikaleima pois", 10, 26, 186, 10));
  c.push_back(CheckBox(kStartWindowsCharsetBox, "Windows-merkist\xf6", 10, 38, 186, 10));
  c.push_back(CheckBox(kStartLeaveOutBox, "Ei poisj\xe4\xe4neit\xe4 listalle", 10, 50, 186, 10));
  c.push_back(CheckBox(kStartDrawGroupGapBox, "Rivi arvontarymien v\xe4liin", 10, 62, 186, 10));
  c.push_back(CheckBox(kStartPageChangeBox, "Sivunvaihto sarjojen v\xe4liin", 10, 74, 186, 10));
  // Opens a group of two, the standard and the own list model. Without WS_GROUP here and on the
  // first column radio, choosing a column would clear the model choice.
  c.push_back(RadioButton(kStartStandardModel, "&Vakiomallin l\xe4ht\xf6lista", 10, 90, 186, 10,
                          WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kStartOwnModel, "&Oman l\xe4ht\xf6listamallin tulostus (Rilman lista)", 10, 102, 186,
                          10));
  c.push_back(Label(-1, "1. sarake", 10, 122, 80, 9));
  c.push_back(Label(-1, "2. sarake", 104, 122, 80, 9));
  // The x positions 10 and 104 match the two labels above. The ids run from 1520 to 1526 and from
  // 1530 to 1536, so the two sets do not meet.
  AddColumnRadios(c, kStartColumn1First, "Tunnistin 1", 10);
  AddColumnRadios(c, kStartColumn2First, "Tunnistin 2", 104);
  c.push_back(Button(kStartSaveSettings, "L\xe4ht\xf6listan asetukset &Ini-tiedostoon", 4, 214, 196, 14));
  c.push_back(Button(kStartEditOwnModel, "M&uutokset omaan l\xe4ht\xf6listamalliin", 4, 232, 196, 14));
  c.push_back(Button(kStartSchedule, "Kilpailutapahtuman &Aikataulu", 4, 250, 196, 14));

  c.push_back(Label(-1, "L\xe4ht\xf6paikka", 206, 8, 60, 9));
  c.push_back(EditBox(kStartPlaceEdit, 270, 6, 20, 12));
  c.push_back(Button(kStartChooseBoxes, "&Sarjojen l\xe4ht\xf6j\xe4rjestyksess\xe4", 206, 22, 92, 14));
  c.push_back(Button(kStartChooseOrder, "&J\xe4rjestyksen saa p\xe4\xe4tt\xe4\xe4", 302, 22, 92, 14));
  c.push_back(Button(kStartPrintPersonal, "&Henkil\xf6kohtaiset l\xe4ht\xf6listat", 206, 40, 188, 14));
  c.push_back(Button(kStartPrintTeams, "&Joukkueiden kokoonpanot", 206, 58, 188, 14));
  c.push_back(Button(kStartPrintLanes, "&Karsinalista", 206, 76, 92, 14));
  c.push_back(Label(-1, "Karsinoita", 302, 79, 44, 9));
  c.push_back(EditBox(kStartLaneCount, 350, 77, 30, 12));
  c.push_back(CheckBox(kStartSideBySide, "Tulostus rinnan", 206, 94, 120, 10));
  // The literal is split because a hex escape takes every hex digit that follows: the "a" of
  // "ajat" would otherwise become part of \xf6. The same split is needed before any letter from a
  // to f.
  c.push_back(Label(-1, "L\xe4ht\xf6" "ajat", 206, 112, 50, 9));
  c.push_back(EditBox(kStartFirstTime, 260, 110, 60, 12));
  c.push_back(EditBox(kStartLastTime, 326, 110, 60, 12));
  c.push_back(CheckBox(kStartWithEmptySlots, "My\xf6s ilman l\xe4htij\xe4\xe4 olevat ajat", 206, 126, 180, 10));
  c.push_back(Label(kStartSlotLabel, "L\xe4ht\xf6v\xe4li", 206, 142, 50, 9));
  c.push_back(EditBox(kStartSlotInterval, 260, 140, 30, 12));
  // The caption speaks of the interval above, as does that of the number range below, so both
  // buttons have to stay under the boxes they refer to.
  c.push_back(Button(kStartPrintTimeRange, "Yll\xe4oleva &L\xe4ht\xf6" "aikav\xe4li", 206, 156, 188, 14));
  c.push_back(Label(-1, "Numerot", 206, 176, 50, 9));
  c.push_back(EditBox(kStartFirstBib, 260, 174, 40, 12));
  c.push_back(EditBox(kStartLastBib, 306, 174, 40, 12));
  c.push_back(Button(kStartPrintBibRange, "Yll\xe4oleva &Nro-v\xe4li", 206, 190, 188, 14));
  // The status line starts empty and is 30 units high, which leaves room for a text that wraps; it
  // ends at y 242, above the button at 250.
  c.push_back(Label(kListStatus, "", 206, 212, 188, 30));
  c.push_back(Button(IDCANCEL, "&Paluu", 302, 250, 92, 14));
  return t;
}

// The left side describes the list (row model, columns, options, page length), the right side
// holds the commands that print it. The combo boxes have no entries in the template; those are
// added at run time.
DialogTemplate MakeLargeListsTemplate() {
  DialogTemplate t{"LAAJAT_TULOSTEET", "Tulosteet", 0, 0, 400, 262, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Rivimalli", 7, 8, 60, 9));
  c.push_back(ComboBox(kLargeRowModel, 70, 6, 100, 12));
  // Ids kLargeColumnFirst + 0 to + 5 are 1601 to 1606, and 1607 is already kLargeExtraRow. A
  // seventh column would collide with that id and, at y 120, with the extra row's own box.
  for (int k = 0; k < 6; ++k) {
    char label[16];
    snprintf(label, sizeof label, "Sarake %d", k + 1);
    // Labels sit two units lower than their boxes so that the texts line up: for k = 5 the label
    // is at y 106 and the box at 104.
    c.push_back(Label(-1, label, 7, 26 + 16 * k, 60, 9));
    c.push_back(ComboBox(kLargeColumnFirst + k, 70, 24 + 16 * k, 100, 12));
  }
  c.push_back(Label(-1, "Lis\xe4rivi", 7, 124, 60, 9));
  c.push_back(ComboBox(kLargeExtraRow, 70, 122, 100, 12));
  c.push_back(CheckBox(kLargeWholeSeconds, "Ajat tulostetaan sekunteina", 7, 142, 163, 10));
  c.push_back(CheckBox(kLargePenaltyTimes, "Sakolliset ajat", 7, 154, 163, 10));
  c.push_back(CheckBox(kLargeOnlyResults, "Vain tuloksen saaneet listataan", 7, 166, 163, 10));
  c.push_back(Label(-1, "Sivun pituus", 7, 184, 60, 9));
  c.push_back(EditBox(kLargePageLength, 70, 182, 40, 12));
  c.push_back(Label(-1, "Osuus", 7, 200, 60, 9));
  c.push_back(EditBox(kLargeLeg, 70, 198, 40, 12));
  c.push_back(Button(kLargeSaveDefaults, "&Muuta oletus", 7, 224, 80, 14));
  c.push_back(Button(kLargeNewSheet, "&Uusi arkki", 90, 224, 80, 14));

  c.push_back(Button(kLargeChooseBoxes, "&Sarjojen l\xe4ht\xf6j\xe4rjestyksess\xe4", 190, 6, 100, 14));
  c.push_back(Button(kLargeChooseOrder, "&J\xe4rjestyksen saa p\xe4\xe4tt\xe4\xe4", 294, 6, 100, 14));
  c.push_back(Button(kLargePrint, "&Tulosta", 190, 26, 204, 14));
  c.push_back(Button(kLargePrintTeams, "Joukkue-erittelyn tulostus", 190, 44, 204, 14));
  c.push_back(Button(kLargePrintLeg, "Osuustilanne", 190, 62, 204, 14));
  c.push_back(Button(kLargePrintRelay, "Joukkue + osuustulokset", 190, 80, 204, 14));
  // The two check boxes share this button's row: 294 + 48 leaves 4 units before 346, and 346 + 48
  // = 394 meets the right edge of the wide buttons, 190 + 204.
  c.push_back(Button(kLargePrintSprintRelay, "Sprintti- viesti", 190, 98, 100, 14));
  c.push_back(CheckBox(kLargeRelayTeamLine, "Yhteis", 294, 100, 48, 10));
  c.push_back(CheckBox(kLargeRelayMembers, "Yksil\xf6", 346, 100, 48, 10));
  c.push_back(Label(-1, "Alkaen ajasta", 190, 124, 60, 9));
  c.push_back(EditBox(kLargeFromTime, 254, 122, 60, 12));
  c.push_back(Label(-1, "ja kest\xe4" "en", 190, 140, 60, 9));
  // This box takes a duration, unlike the second time box of the start list dialog, which is an
  // end time. PrintFinishOrderRange expects two times, so a duration has to be added to the start
  // before it can serve there.
  c.push_back(EditBox(kLargeDuration, 254, 138, 60, 12));
  c.push_back(Button(kLargePrintFinishOrder, "Maaliin saapumiset", 190, 156, 124, 14));
  c.push_back(Label(kListStatus, "", 190, 180, 204, 30));
  c.push_back(Button(IDCANCEL, "&Paluu", 294, 224, 100, 14));
  return t;
}

// The class grid fills the left part; the template box 3200 is where it starts.
DialogTemplate MakeSlipsTemplate() {
  // The ids of this dialog also serve the HTML start lists under other captions, so a control
  // removed or renumbered here changes that dialog too.
  DialogTemplate t{"TULOKSET", "Tulosliuskat", 0, 0, 340, 250, {}};
  auto& c = t.controls;
  c.push_back(CheckBox(kIndividualBox, "Yksil\xf6sarjat", 7, 7, 60, 10));
  c.push_back(CheckBox(kTeamsBox, "Joukkueet", 72, 7, 60, 10));
  // The caption is six characters long, the length of a class code, which shows the width a grid
  // box must have. The grid can spread right to the buttons at x 262 and down to the status line
  // at y 234.
  c.push_back(CheckBox(kClassBoxBase, "XXXXXX", 7, 24, 38, 10));
  // The first three buttons tick classes and the next three untick them. The captions do not say
  // which; the ids and the wider step from y 39 to 59 separate the two sets.
  c.push_back(Button(kSlipsTickAll, "&Kaikki", 262, 7, 70, 14));
  c.push_back(Button(kSlipsTickComplete, "&Valmiit", 262, 23, 70, 14));
  c.push_back(Button(kSlipsTickUnprinted, "T&ulostamattomat", 262, 39, 70, 14));
  c.push_back(Button(kSlipsUntickAll, "&Jokainen", 262, 59, 70, 14));
  c.push_back(Button(kSlipsUntickIncomplete, "K&esken", 262, 75, 70, 14));
  c.push_back(Button(kSlipsUntickPrinted, "T&ulostetut", 262, 91, 70, 14));
  c.push_back(CheckBox(kSlipsChampionship, "SM-maasto", 262, 111, 70, 10));
  c.push_back(CheckBox(kSlipsPageChange, "Sarjat omille sivuilleen", 262, 123, 70, 20));
  c.push_back(Label(-1, "Kopiot", 262, 147, 30, 9));
  c.push_back(EditBox(kSlipsCopies, 296, 145, 36, 12));
  // Its id is 1, the value of IDOK, so Enter presses it; kSlipsClose is 2, the value of IDCANCEL,
  // which Esc sends.
  c.push_back(DefaultButton(kSlipsPrint, "&Tulosta n\xe4m\xe4", 262, 162, 70, 14));
  c.push_back(Button(kSlipsOwnModel, "&Rilman lista", 262, 178, 70, 14));
  c.push_back(Button(kSlipsPress, "&STT:n listaus", 262, 194, 70, 14));
  c.push_back(Button(kSlipsClose, "&Paluu", 262, 214, 70, 14));
  c.push_back(Label(kListStatus, "", 7, 234, 325, 9));
  return t;
}

// Holds settings alone and prints nothing itself: Enter saves through the default button, while
// Esc leaves by IDCANCEL.
DialogTemplate MakeSttTemplate() {
  DialogTemplate t{"STT_TULOKSET", "STT-listan asetukset", 0, 0, 250, 212, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Rivin leveys", 7, 9, 80, 9));
  c.push_back(EditBox(kSttWidth, 90, 7, 40, 12));
  c.push_back(Label(-1, "Parhaita sarjasta", 7, 25, 80, 9));
  c.push_back(EditBox(kSttBest, 90, 23, 40, 12));
  c.push_back(CheckBox(kSttTeamName, "Joukkueen nimi", 7, 42, 236, 10));
  c.push_back(CheckBox(kSttTeamClub, "Joukkueen seura", 7, 54, 236, 10));
  c.push_back(CheckBox(kSttMembers, "Joukkueen kokoonpano", 7, 66, 236, 10));
  c.push_back(CheckBox(kSttOutside, "Kilpailun ulkopuoliset", 7, 78, 236, 10));
  c.push_back(CheckBox(kSttLegTimes, "Osuusajat", 7, 90, 236, 10));
  c.push_back(CheckBox(kSttWholeSeconds, "Aika tulostetaan sekunteina, ei ajanoton oletustarkkuudella", 7, 102,
                       236, 10));
  c.push_back(GroupBox(-1, "Seuran nimi", 4, 116, 118, 54));
  c.push_back(RadioButton(kSttClubNormal, "Normaali", 10, 127, 100, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kSttClubShort, "Lyhennetty", 10, 140, 100, 10));
  c.push_back(RadioButton(kSttClubNone, "Pois", 10, 153, 100, 10));
  c.push_back(GroupBox(-1, "Tulos", 126, 116, 118, 54));
  // WS_GROUP starts a second set here; without it these two would join the club name choices and
  // clear them. The two captions read as one question, the gap to the leader or the competitor's
  // own result.
  c.push_back(RadioButton(kSttDifference, "Ero k\xe4rkeen vai", 132, 127, 100, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kSttOwnResult, "oma tulos", 132, 140, 100, 10));
  c.push_back(DefaultButton(kSttSave, "&Talleta muutokset", 7, 186, 110, 14));
  c.push_back(Button(IDCANCEL, "&Paluu", 133, 186, 110, 14));
  return t;
}

// kStatusDone has the number 223, as kSlipsTickComplete has in the slips dialog. That is no clash,
// because an id needs to be unique within its own dialog alone.
DialogTemplate MakeOverallSituationTemplate() {
  DialogTemplate t{"KISAHALLINTA", "Kisan kokonaistilanne", 0, 0, 480, 260, {}};
  // LBS_USETABSTOPS makes tab characters in a row move to column positions, so rows can be built
  // as tab-separated text. No sorting style is given, which lets the rows stand in the order they
  // are added.
  t.controls = {
      ListBox(kStatusList, 7, 7, 466, 224, LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER),
      Button(kStatusToPaper, "&Paperille", 7, 238, 80, 14),
      DefaultButton(kStatusDone, "&Valmis", 393, 238, 80, 14),
  };
  return t;
}

}  // namespace

// The templates are built on the first call and kept in static storage, so the returned pointers
// stay valid until the program ends and later calls return the same ones. A new dialog has to be
// added to the returned list as well as built.
std::vector<const platform::DialogTemplate*> ListDialogTemplates() {
  static const DialogTemplate startLists = MakeStartListsTemplate();
  static const DialogTemplate largeLists = MakeLargeListsTemplate();
  static const DialogTemplate slips = MakeSlipsTemplate();
  static const DialogTemplate stt = MakeSttTemplate();
  static const DialogTemplate overall = MakeOverallSituationTemplate();
  return {&startLists, &largeLists, &slips, &stt, &overall};
}

}  // namespace tikora
