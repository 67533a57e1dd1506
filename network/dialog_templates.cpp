/*
 * Lays out the network's dialogs in code: two stand-alone ones for copying a competition, four
 * pages of the settings sheet and three of the XML transfer sheet. A sheet page starts from
 * SheetPage, the settings pages by way of Page, and Add then appends its own controls. The
 * accessors at the end build each template on first use, keep it in a function-local static and
 * hand out references to that one copy. Control ids have meaning only within one dialog: 1278 is
 * the port field on the server page but a button on the client page. Texts are single-byte, \xe4
 * and \xf6 being the Finnish letters, not UTF-8.
 */
#include "network/dialog_templates.h"

namespace tikora {

using platform::DialogTemplate;

namespace {

DialogTemplate MakeNetCopyProgress() {
  DialogTemplate t;
  t.name = "ETENEMINEN";
  t.caption = "Taustaty\xf6n eteneminen";
  t.cx = 220;
  // The label ends at 8 + 10 = 18, so 26 of these 44 units are left below it for the bar.
  t.cy = 44;
  // The progress bar is put along the bottom when the work starts.
  t.controls = {platform::Label(1502, "L\xe4het\xe4n kisatiedostoa pyyt\xe4j\xe4lle", 8, 8, 204, 10)};
  return t;
}

// Which connected workstation the network copy is taken from, when there are several.
DialogTemplate MakeNetCopySource() {
  DialogTemplate t;
  t.name = "IMUROINTI_LAHDE";
  t.caption = "Imurointi verkosta";
  t.cx = 220;
  t.cy = 112;
  // The literal is split after \xf6 because a hex escape takes every hex digit that follows:
  // joined, the "a" of "asemalta" would be read as part of the escape. The same split is needed
  // wherever a letter from a to f or a digit comes next.
  t.controls = {platform::Label(-1, "Milt\xe4 ty\xf6" "asemalta kilpailu kopioidaan?", 8, 6, 204, 10),
                platform::ListBox(1220, 8, 18, 204, 66, platform::LBS_NOTIFY | platform::WS_VSCROLL | platform::WS_BORDER),
                platform::DefaultButton(platform::IDOK, "OK", 56, 90, 50, 14),
                platform::Button(platform::IDCANCEL, "Peruuta", 114, 90, 50, 14)};
  return t;
}

using platform::Button;
using platform::CheckBox;
using platform::ControlTemplate;
using platform::EditBox;
using platform::Label;
using platform::ListBox;

// For labels whose text stays fixed. Several may share it on one page, so a label that code must
// find by id needs a number of its own.
constexpr int kStatic = -1;

// A page of a property sheet.
DialogTemplate SheetPage(const char* name, const char* caption) {
  DialogTemplate t;
  t.name = name;
  t.caption = caption;
  t.cx = 300;
  t.cy = 190;
  // The page sits inside the sheet's window instead of being a window of its own. The coordinates
  // on every page assume the 300 by 190 set here: a full-width control is 284 wide from 8, which
  // leaves 8 on the right as well.
  t.style = platform::WS_CHILD;
  return t;
}

// What every network page begins with: the computer's name and addresses, and its
// message field.
DialogTemplate Page(const char* name, const char* caption) {
  DialogTemplate t = SheetPage(name, caption);
  // These two take up x 8 to 148 and y 4 to 46, which is why the pages put their first controls at
  // x 156 or start below y 46. Ids 1198 and 1221 are thereby taken on every page built from this
  // one.
  t.controls = {Label(1198, "", 8, 4, 140, 10), ListBox(1221, 8, 16, 140, 30, platform::WS_VSCROLL | platform::WS_BORDER)};
  return t;
}

// Appends, so what Page has already put in the template stays, and stays first. Assigning to
// controls instead would drop the name and address fields.
void Add(DialogTemplate* t, std::initializer_list<ControlTemplate> controls) {
  t->controls.insert(t->controls.end(), controls);
}

DialogTemplate MakeServerPage() {
  DialogTemplate t = Page("Verkko_Server", "Palvelin - Tiedon vastaanottaja");
  Add(&t, {Label(kStatic, "Portti", 156, 6, 40, 10), EditBox(1278, 200, 4, 50, 12),
           CheckBox(1236, "&Hyv\xe4ksy kelloaikamuutos", 156, 20, 140, 10),
           CheckBox(1410, "Vaadi kuittaus", 156, 32, 140, 10),
           CheckBox(1409, "Ilmoita yhteysmuutoksista", 156, 44, 140, 10),
           Button(1173, "&Aloita vastaanottaminen", 8, 60, 100, 14), Button(1175, "&Uudista lista", 112, 60, 80, 14),
           Button(1176, "&Pys\xe4yt\xe4", 196, 60, 60, 14), ListBox(1220, 8, 78, 284, 92),
           Label(1373, "", 8, 174, 284, 10)});
  return t;
}

DialogTemplate MakeClientPage() {
  DialogTemplate t = Page("Verkko_Client", "Ty\xf6" "asema - Tiedon l\xe4hett\xe4j\xe4");
  // The list allows several rows to be selected because the connect, close and remove buttons act
  // on all selected rows, and 1279 and 1280 clear or fill the selection. WS_GROUP on 1230 opens
  // the radio group that 1231 joins by coming next, so the two must stay together in this order.
  // The heights are tight: the list ends at 102 + 52 = 154, the last buttons run from 157 to 171,
  // and the field 1373 from 174 to 186 of 190. Here 1373 is an edit box, on the other settings
  // pages a label.
  Add(&t, {CheckBox(1410, "Vaadi kuittaus", 156, 4, 140, 10),
           CheckBox(1409, "Ilmoita yhteysmuutoksista", 156, 16, 140, 10),
           platform::RadioButton(1230, "Omat muutokset l\xe4hetet\xe4\xe4n", 156, 28, 140, 10, platform::WS_GROUP),
           platform::RadioButton(1231, "Kaikki muutokset l\xe4hetet\xe4\xe4n", 156, 40, 140, 10),
           Label(1197, "", 8, 52, 28, 10), EditBox(1199, 40, 50, 150, 12),
           Button(1278, "&Lis\xe4\xe4 uusi", 8, 66, 70, 14), Button(1174, "&Vaihda", 82, 66, 60, 14),
           Button(1251, "&Yhdist\xe4 valitut", 146, 66, 72, 14), Button(1270, "&Sulje valitut", 222, 66, 70, 14),
           Button(1277, "&Poista listasta valitut yhteydet", 8, 84, 120, 14),
           Button(1279, "&Ei yht\xe4\xe4n valituksi", 132, 84, 78, 14), Button(1280, "&Kaikki valituiksi", 214, 84, 78, 14),
           // Across the page: a row's state ("poikki, yritet\xe4\xe4n uudelleen, odottaa 12")
           // is read whole.
           ListBox(1220, 8, 102, 284, 52, platform::LBS_NOTIFY | platform::LBS_MULTIPLESEL | platform::WS_VSCROLL | platform::WS_BORDER),
           Button(1232, "&Aikat\xe4sm\xe4ytys", 8, 157, 92, 14), Button(1233, "&Testisanoma", 104, 157, 92, 14),
           Button(1271, "&INI-talletus", 200, 157, 92, 14), EditBox(1373, 8, 174, 284, 12)});
  return t;
}

DialogTemplate MakeSerialServerPage() {
  DialogTemplate t = Page("VERKKO_SERIALSERVER", "Palvelin - Serial decive Server");
  // 1279 and 1278 are buttons here, while on the tag page the same ids are edit boxes; code shared
  // between the pages has to know which page it is handling.
  Add(&t, {CheckBox(1409, "Ilmoita yhteysmuutoksista", 156, 4, 140, 10), platform::ComboBox(1521, 156, 16, 136, 12),
           EditBox(1199, 156, 32, 136, 12),
           Button(1179, "&Lis\xe4\xe4 t\xe4m\xe4 IP ja laite", 8, 50, 92, 14),
           Button(1279, "&Seuraa liikennett\xe4", 104, 50, 92, 14),
           Button(1176, "&Keskeyt\xe4 kuuntelu", 200, 50, 92, 14),
           Button(1277, "&Poista valittu laite", 8, 68, 92, 14), Button(1522, "&INI:iin talletus", 104, 68, 92, 14),
           Button(1523, "&Uudista listaus", 200, 68, 92, 14),
           Button(1173, "&Aloita valitun kuuntelu", 8, 86, 140, 14),
           Button(1278, "&Tarkista asetukset", 152, 86, 140, 14), ListBox(1220, 8, 104, 284, 66),
           Label(1373, "", 8, 174, 284, 10)});
  return t;
}

DialogTemplate MakeTagPage() {
  DialogTemplate t = Page("Verkko_Tagiluenta", "Palvelin - Tunnisteiden luenta");
  // The reader types 1580 and 1581 form one radio group, opened by WS_GROUP on the first. The edit
  // box 1279 belongs to the check box before it, which ends at 156 + 70 = 226, just left of it.
  Add(&t, {Label(kStatic, "Portti", 156, 6, 40, 10), EditBox(1278, 200, 4, 50, 12),
           CheckBox(1409, "Ilmoita yhteysmuutoksista", 156, 20, 140, 10),
           CheckBox(1413, "Aika tulee", 156, 32, 70, 10), EditBox(1279, 230, 31, 20, 12),
           platform::RadioButton(1580, "Impinj", 156, 46, 50, 10, platform::WS_GROUP),
           platform::RadioButton(1581, "CPR50", 210, 46, 50, 10), EditBox(1199, 8, 58, 100, 12),
           Label(1197, "", 112, 60, 100, 10),
           Button(1173, "&Aloita vastaanottaminen", 8, 74, 92, 14), Button(1176, "&Pys\xe4yt\xe4", 104, 74, 60, 14),
           Button(1175, "&N\xe4yt\xe4 l\xe4hett\xe4j\xe4t", 168, 74, 60, 14),
           Button(1271, "&INI:iin talletus", 232, 74, 60, 14),
           Button(1179, "&Lis\xe4\xe4 t\xe4m\xe4 IP", 8, 90, 60, 14),
           Button(1177, "&Muuta ajan k\xe4sittely\xe4", 72, 90, 92, 14), Button(1277, "&Pois", 168, 90, 38, 14),
           Button(1178, "&Testaa", 210, 90, 40, 14), Button(1180, "&Siivoa", 254, 90, 38, 14),
           ListBox(1220, 8, 108, 284, 62, platform::LBS_NOTIFY | platform::WS_VSCROLL | platform::WS_BORDER),
           Label(1373, "", 8, 174, 284, 10)});
  return t;
}

// The XML transfer pages: the field and class boxes and the distance buttons are made
// at run time in place of the template check boxes 1600 and 12700.
// A page of the class or competitor fields: the field boxes, the number of changed
// records, and the buttons.
DialogTemplate XmlFieldPage(const char* name, const char* caption, const char* countText, int countId,
                            int checkAllId, int transferId) {
  DialogTemplate t = SheetPage(name, caption);
  // The check box 1600 marks where the run-time boxes begin; they have the space from y 4 down to
  // the count line at 146.
  Add(&t, {CheckBox(1600, "", 8, 4, 66, 10), Label(kStatic, countText, 8, 146, 80, 10),
           Label(countId, "", 90, 146, 30, 10), CheckBox(1321, "Kaikki siirret\xe4\xe4n", 130, 146, 100, 10),
           Button(checkAllId, "&Rasti kaikki", 8, 162, 80, 14), Button(transferId, "&Tee XML siirto", 96, 162, 80, 14)});
  return t;
}

DialogTemplate MakeXmlClassPage() {
  // The ids are passed in because the two field pages number them differently: 1319 is the count
  // label here, but the check-all button on the competitor page.
  return XmlFieldPage("XML_SARJA", "Sarjan tiedot", "Muuttuneita sarjoja", 1319, 1322, 1320);
}

DialogTemplate MakeXmlCompetitorPage() {
  return XmlFieldPage("XML_KILPA", "Kilpailijan tiedot", "Muuttuneita kilpailijoita", 1197, 1319, 1318);
}

DialogTemplate MakeXmlSplitsPage() {
  DialogTemplate t = SheetPage("XML_VAJAT", "V\xe4liajat, ammuntapaikat");
  // Two areas are filled at run time here: from y 4 to 76 in place of 1600, and from 76 to the
  // buttons at 114 in place of 12700. Each has its own pair of buttons to tick and untick
  // everything.
  Add(&t, {CheckBox(1600, "", 8, 4, 40, 10), CheckBox(12700, "", 8, 76, 40, 10),
           Button(1500, "&Rasti kaikki sarjat", 8, 114, 92, 14), Button(1502, "Poista rasti sarjoista", 104, 114, 92, 14),
           Button(1501, "Rasti kaikki &v\xe4liajat", 8, 130, 92, 14),
           Button(1503, "Rasti pois v\xe4liajoista", 104, 130, 92, 14),
           CheckBox(1321, "Kaikki siirret\xe4\xe4n", 8, 150, 100, 10), Label(kStatic, "Sarjoja", 200, 150, 40, 10),
           Label(1319, "", 244, 150, 30, 10), Button(1320, "&Tee XML siirto", 8, 166, 92, 14)});
  return t;
}

}  // namespace

const DialogTemplate& XmlTransferPageTemplate(int page) {
  // The position in the array is the page number callers use, so a new page goes at the end unless
  // they are renumbered. The index is not checked: page must be 0 to 2.
  static const DialogTemplate pages[] = {MakeXmlClassPage(), MakeXmlCompetitorPage(), MakeXmlSplitsPage()};
  return pages[page];
}

const DialogTemplate& NetworkPageTemplate(int page) {
  // Same rule as for the XML pages, with page from 0 to 3. All four are built together on the
  // first call, whichever page is asked for.
  static const DialogTemplate pages[] = {MakeServerPage(), MakeClientPage(), MakeSerialServerPage(), MakeTagPage()};
  return pages[page];
}

const DialogTemplate& NetCopyProgressTemplate() {
  static const DialogTemplate t = MakeNetCopyProgress();
  return t;
}

const DialogTemplate& NetCopySourceTemplate() {
  static const DialogTemplate t = MakeNetCopySource();
  return t;
}

std::vector<const DialogTemplate*> NetworkDialogTemplates() {
  // The pointers lead to the accessors' statics, so they outlive the returned vector and equal the
  // addresses the accessors give. The pages are listed by hand: one added to an array above is
  // missing here until it gets its own entry.
  return {&NetCopyProgressTemplate(), &NetCopySourceTemplate(), &NetworkPageTemplate(0), &NetworkPageTemplate(1), &NetworkPageTemplate(2),
          &NetworkPageTemplate(3), &XmlTransferPageTemplate(0), &XmlTransferPageTemplate(1),
          &XmlTransferPageTemplate(2)};
}

}  // namespace tikora
