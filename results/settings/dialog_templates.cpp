// Templates of the row-layout editors, ON_LINE, CSV_HISTO and CSVTULOKSET.
#include "results/settings/dialog_templates.h"

#include "services/class_selection.h"
#include "results/settings/csv_dialogs.h"
#include "results/settings/online_settings_dialog.h"
#include "results/settings/row_layout_dialog.h"

namespace tikora {

using namespace platform;

namespace {

// Lists of fields keep the order they are filled in.
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

// WS_GROUP starts one radio group at kOnlinePage1 and another at kOnlineActive, so choosing a page
// and choosing active or inactive stay two separate choices. CBS_SIMPLE keeps the list of the
// competition's classes open beside the followed list, with the take and remove buttons between
// them.
DialogTemplate MakeOnlineTemplate() {
  // The \xe4 and \xf6 escapes are single-byte letters. A hex escape swallows each hex digit that
  // follows it, so a text where such a letter is followed by a-f or a digit must be split into two
  // literals at that point.
  DialogTemplate d{"ON_LINE", "OnLine seurannan m\xe4\xe4ritykset", 0, 0, 330, 266, {}};
  d.controls = {
      RadioButton(kOnlinePage1, "Seuranta 1", 7, 7, 60, 10, WS_GROUP),
      RadioButton(kOnlinePage2, "Seuranta 2", 72, 7, 60, 10),
      RadioButton(kOnlinePage3, "Seuranta 3", 137, 7, 60, 10),
      Label(-1, "Seurantatiedosto", 7, 22, 120, 9),
      EditBox(kOnlineFile, 7, 32, 250, 12),
      Button(kOnlineFileBrowse, "&Selaa..", 262, 31, 60, 14),
      Label(-1, "Komento p\xe4ivityksen j\xe4lkeen", 7, 48, 120, 9),
      EditBox(kOnlineCommand, 7, 58, 250, 12),
      Button(kOnlineCommandBrowse, "&Selaa..", 262, 57, 60, 14),
      EditBox(kOnlineHead, 7, 77, 250, 12),
      Button(kOnlineHeadBrowse, "&HEAD-m\xe4\xe4ritys", 262, 76, 60, 14),
      EditBox(kOnlineBody, 7, 95, 250, 12),
      Button(kOnlineBodyBrowse, "&BODY-m\xe4\xe4ritys", 262, 94, 60, 14),
      Label(-1, "Toistov\xe4li sek.", 7, 114, 55, 9),
      EditBox(kOnlineInterval, 64, 112, 30, 12, ES_AUTOHSCROLL | ES_NUMBER),
      CheckBox(kOnlineAlways, "Head-m\xe4\xe4re mukaan my\xf6s valmiina oleville sarjoille", 100, 113, 222, 10),
      RadioButton(kOnlineActive, "Seuranta k\xe4yt\xf6ss\xe4", 7, 129, 90, 10, WS_GROUP),
      RadioButton(kOnlineInactive, "Ei nyt k\xe4yt\xf6ss\xe4", 100, 129, 90, 10),
      Label(-1, "Seurattavat sarjat", 7, 144, 100, 9),
      ListBox(kOnlineFollowed, 7, 154, 100, 84, kPlainList),
      UpDown(kOnlineMoveSpin, 109, 154, 10, 24, 0),
      Button(kOnlineTake, "<< Ota &Mukaan", 124, 170, 70, 14),
      Button(kOnlineRemove, "&Poista >>", 124, 188, 70, 14),
      Label(-1, "Kilpailun sarjat", 200, 144, 122, 9),
      ComboBox(kOnlineClasses, 200, 154, 122, 84, CBS_SIMPLE | WS_VSCROLL),
      Button(kOnlineLayout, "&Listauksen muodon m\xe4\xe4ritys", 7, 246, 100, 14),
      Button(kOnlineAccept, "Hyv\xe4ksy tehdyt muutokset", 112, 246, 105, 14),
      DefaultButton(kOnlineDone, "&Valmis", 222, 246, 100, 14),
  };
  return d;
}

// The class grid grows from the model box down to about y 210.
DialogTemplate MakeCsvResultsTemplate() {
  // Ids need to be unique only inside one dialog: kCsvTickComplete here has the same number, 223,
  // as kOnlineDone in ON_LINE, and kCsvFileEdit the same, 1197, as kOnlineInterval.
  DialogTemplate d{"CSV_HISTO", "Kilpailun tulokset CSV-tiedostoon", 0, 0, 330, 290, {}};
  // Only the model box is listed for the classes. The option boxes start at y 218 and the button
  // column at x 258, so the grid has the space between; a control moved into that area would
  // collide with the boxes. WS_GROUP at kCsvSeconds makes the three precision buttons one group.
  d.controls = {
      CheckBox(kClassBoxBase, "XXXXXX", 7, 7, 38, 10),
      Button(kCsvTickAll, "&Kaikki", 258, 7, 65, 14),
      Button(kCsvUntickAll, "&Jokainen", 258, 25, 65, 14),
      Button(kCsvTickComplete, "&Valmiit", 258, 43, 65, 14),
      Button(kCsvTickUnprinted, "T&ulostamattomat", 258, 61, 65, 14),
      Button(kCsvUntickIncomplete, "K&esken", 258, 79, 65, 14),
      Button(kCsvUntickPrinted, "T&ulostetut", 258, 97, 65, 14),
      CheckBox(kCsvElapsedBox, "V\xe4liaika", 7, 218, 60, 10),
      CheckBox(kCsvPassingBox, "Ohitushetki", 72, 218, 60, 10),
      CheckBox(kCsvRankBox, "Sijoitus v\xe4liajoissa", 137, 218, 90, 10),
      Label(-1, "Tarkkuus", 7, 234, 40, 9),
      RadioButton(kCsvSeconds, "1", 50, 233, 30, 10, WS_GROUP),
      RadioButton(kCsvTenths, "0,1", 84, 233, 30, 10),
      RadioButton(kCsvHundredths, "0,01", 118, 233, 34, 10),
      EditBox(kCsvFileEdit, 7, 250, 246, 12),
      Button(kCsvBrowse, "&Hae", 258, 249, 65, 14),
      DefaultButton(IDOK, "&Tulosta n\xe4m\xe4", 7, 270, 80, 14),
      Button(IDCANCEL, "&Paluu", 258, 270, 65, 14),
  };
  return d;
}

DialogTemplate MakeWriteCsvTemplate() {
  // This dialog has no IDOK button and no default button: both ways of writing have their own ids,
  // so Enter has no writing button to press by default.
  DialogTemplate d{"CSVTULOKSET", "CSV-siirtotiedoston teko", 0, 0, 330, 286, {}};
  // The tick and file edit ids are the same as in CSV_HISTO, but the model box starts at y 22,
  // because the two kind boxes take the row above it. The bottom controls begin at y 232, which is
  // the limit for the grid here.
  d.controls = {
      CheckBox(kIndividualBox, "Yksil\xf6sarjat/osuudet", 7, 7, 90, 10),
      CheckBox(kTeamsBox, "Joukkueet", 100, 7, 60, 10),
      CheckBox(kClassBoxBase, "XXXXXX", 7, 22, 38, 10),
      Button(kCsvTickAll, "&Kaikki", 258, 22, 65, 14),
      Button(kCsvTickComplete, "&Valmiit", 258, 40, 65, 14),
      Button(kCsvRankingClasses, "&Ranking-sarjat", 258, 58, 65, 14),
      EditBox(kCsvFileEdit, 7, 232, 246, 12),
      Button(kCsvFileName, "&Tiedoston nimi", 258, 231, 65, 14),
      Button(kCsvByExcelTable, "&CSV n\xe4ist\xe4", 7, 252, 80, 14),
      Button(kCsvRankingFile, "&Maastohiihdon rankiCSV n\xe4ist\xe4", 92, 252, 120, 14),
      Button(IDCANCEL, "&Paluu", 258, 252, 65, 14),
  };
  return d;
}

}  // namespace

// Both row editors come from this one builder and share the ids of their common controls, which is
// what lets a single procedure serve them. The same id can carry a different meaning:
// kRowTitleEdit holds the list heading for the free row and the font name for HTML rows, and the
// number edit holds a column or a width in percent.
DialogTemplate MakeRowLayoutTemplate(bool html) {
  DialogTemplate d{html ? "HTMLRIVIN_PARAMETRIT" : "RIVIN_PARAMETRIT",
                   html ? "HTML-Tiedoston tulosrivin m\xe4\xe4ritt\xe4minen" : "Tulostusrivin m\xe4\xe4ritt\xe4minen",
                   0, 0, 400, html ? 268 : 214, {}};
  d.controls = {
      Label(-1, "Tiedot", 7, 4, 120, 9),
      ListBox(kRowFieldsAvailable, 7, 14, 120, 150, kPlainList),
      Button(kRowAdd, "&Lis\xe4\xe4", 132, 20, 52, 14),
      Button(kRowDelete, "&Poista", 132, 38, 52, 14),
      Button(kRowChange, "&Muuta", 132, 56, 52, 14),
      Button(kRowShowPreview, "&N\xe4yt\xe4 rivi", 132, 74, 52, 14),
      Label(-1, html ? "Valitun sarakkeen leveys %" : "Sarake", 132, 90, 52, 24),
      EditBox(kRowColumnEdit, 132, 114, 40, 12, ES_AUTOHSCROLL | ES_NUMBER),
      Label(-1, "Rivin tiedot", 190, 4, 120, 9),
      ListBox(kRowFieldsChosen, 190, 14, 120, 150, kPlainList),
      UpDown(kRowMoveSpin, 313, 60, 10, 30, 0),
      Button(kRowSave, "&Talleta muutokset", 330, 14, 63, 14),
      DefaultButton(kRowDone, "&Valmis", 330, 32, 63, 14),
  };
  // The two preview lines go under the last edit row. Free row: 186 and 198, the second ending at
  // 208 in a height of 214. HTML: 240 and 252, ending at 262 in a height of 268. A new row of
  // controls means changing both previewTop and the height.
  int previewTop = 186;
  if (html) {
    previewTop = 240;
    // These controls exist only in the HTML template, so code reached from both editors has to
    // test for HTML before it uses them. IDCANCEL is among them; the free row has no such button.
    d.controls.insert(d.controls.end(), {
        Button(kRowSetWidth, "&Aseta", 132, 130, 52, 14),
        Button(IDCANCEL, "Peruuta", 330, 50, 63, 14),
        Button(kRowArchive, "&K\xe4yt\xe4 arkistoa", 330, 68, 63, 14),
        Label(-1, "Viivan paksuus, tyhj\xe4 tai 0 - ei kehysviivaa", 7, 170, 150, 9),
        EditBox(kRowBorderEdit, 160, 168, 24, 12, ES_AUTOHSCROLL | ES_NUMBER),
        Label(-1, "Kirjasin", 190, 170, 30, 9),
        EditBox(kRowTitleEdit, 222, 168, 92, 12),
        Button(kRowFontButton, "&Muuta", 318, 167, 75, 14),
        Label(-1, "Tyylitiedosto", 7, 188, 60, 9),
        EditBox(kRowStyleEdit, 70, 186, 244, 12),
        Button(kRowStyleButton, "&Selaa", 318, 185, 75, 14),
        Label(-1, "Header", 7, 206, 60, 9),
        EditBox(kRowHeaderEdit, 70, 204, 244, 12),
        Button(kRowHeaderButton, "&Header-tiedoston haku", 318, 203, 75, 14),
        Label(-1, "Footer", 7, 224, 60, 9),
        EditBox(kRowFooterEdit, 70, 222, 244, 12),
        Button(kRowFooterButton, "&Footer-tiedoston haku", 318, 221, 75, 14),
    });
  } else {
    // The tab box belongs to the free row alone, since HTML rows are laid out by cell widths and
    // not by characters.
    d.controls.insert(d.controls.end(), {
        Label(-1, "Listan otsikko", 7, 170, 60, 9),
        EditBox(kRowTitleEdit, 70, 168, 150, 12),
        CheckBox(kRowTabsBox, "Sarakkeiden v\xe4liss\xe4 TAB-merkki", 230, 169, 160, 10),
    });
  }
  // Both labels start empty and have real ids instead of -1, because the editor fills them each
  // time it redraws the preview.
  d.controls.push_back(Label(kRowPreviewCaptions, "", 7, previewTop, 386, 10));
  d.controls.push_back(Label(kRowPreviewValues, "", 7, previewTop + 12, 386, 10));
  return d;
}

// The static is built on the first call and lives until the program ends, so the returned pointer
// stays valid and the caller must not delete it. The other template getters work the same way.
const DialogTemplate* RowParamsTemplate() {
  static const DialogTemplate t = MakeRowLayoutTemplate(false);
  return &t;
}

// A separate object from the free row's, because the flag changes the name, the height and the set
// of controls.
const DialogTemplate* HtmlRowParamsTemplate() {
  static const DialogTemplate t = MakeRowLayoutTemplate(true);
  return &t;
}

const DialogTemplate* OnlineSettingsTemplate() {
  static const DialogTemplate t = MakeOnlineTemplate();
  return &t;
}

const DialogTemplate* CsvResultsTemplate() {
  static const DialogTemplate t = MakeCsvResultsTemplate();
  return &t;
}

const DialogTemplate* WriteCsvTemplate() {
  static const DialogTemplate t = MakeWriteCsvTemplate();
  return &t;
}

// Calling this builds the templates that have not been used yet. The vector holds pointers to the
// getters' statics and owns none of them; a new dialog of this folder has to be added here to
// reach the list.
std::vector<const DialogTemplate*> ResultsSettingsDialogTemplates() {
  return {RowParamsTemplate(), HtmlRowParamsTemplate(), OnlineSettingsTemplate(), CsvResultsTemplate(),
          WriteCsvTemplate()};
}

}  // namespace tikora
