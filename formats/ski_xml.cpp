/*
 * Writes the results of chosen classes as one XML text and runs the dialog that gathers the
 * choices. Make turns the ticked boxes into a SkiXmlRequest, asks for a path and calls
 * WriteSkiFederationXml, which commits the text only when it is complete. Place, season and date
 * are read from the race info file and not from the dialog, so edits must be saved before they can
 * show in the XML. The enabled state of the Save button is the only record of unsaved edits.
 */
#include "formats/ski_xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "formats/fis_points.h"
#include "formats/form_dialog.h"
#include "formats/race_xml.h"
#include "core/team_number_notice.h"
#include "formats/xml_output.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/html_pages.h"
#include "results/placings.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kMaxSkiClasses = 20;
constexpr int kClassFilter = kNoHeader | kNoTeamResult | kNoAuxiliary;

// The entry with code 0 ends the table for the loops that walk it, so a new sport goes before it.
// The first entry is the fallback for an unknown code.
const SportEntry kSports[] = {{51, "Maastohiihto"}, {52, "Ampumahiihto"}, {53, "Ampumajuoksu"},
                              {54, "Alppihiiihto"}, {55, "Freestyle"},    {56, "Yhdistetty"},
                              {57, "M\xe4kihyppy"},  {0, ""}};

// Control characters become blanks before the trimming, so that a tab or line break at either end
// is trimmed too. A field of nothing but blanks returns early, as there is no first character to
// cut from.
std::string Trimmed(const char* field, int width) {
  std::string text(field, static_cast<size_t>(width));
  if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  BlankControls(text.data(), static_cast<int>(text.size()));
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text = text.substr(first);
  text.resize(static_cast<size_t>(TrimmedLength(text.data(), static_cast<int>(text.size()))));
  return text;
}

// The value goes through XmlText, while the name is written as it stands and must already be a
// valid tag.
std::string Element(const char* name, const std::string& ansiValue) {
  return std::string("<") + name + ">" + XmlText(ansiValue) + "</" + name + ">\n";
}

std::string Number(const char* format, double value) {
  char text[32];
  snprintf(text, sizeof text, format, value);
  return text;
}

// One list shared by the code that makes the boxes and the code that reads them: name k belongs to
// the box with id kSkiClassBoxes + k, so the two must grow together.
std::vector<std::string>& ClassNames() {
  static std::vector<std::string> names;
  return names;
}

const char* SportName(int code) {
  for (const SportEntry* s = kSports; s->code > 0; ++s)
    if (s->code == code) return s->name;
  return kSports[0].name;
}

// Result passes: with a result inside and outside the competition, then the groups.
const char* StatusOf(const Competitor& c) {
  // The order decides when both flags are set: a lapped competitor with a rank is "LPD", and one
  // without a rank falls through to the tests below.
  if ((c.flags & kFlagLapped) && c.rank > 0) return "LPD";
  if (c.flags & kFlagStatusRal) return "RAL";
  return "OK";
}

// Gives the team's own record and then its runners in leg order, or an empty string when the team
// is not whole. `athletes` grows by one for each record, the team's included, so four legs add 5.
std::string WriteTeam(int team, const char* status, unsigned optional, int* athletes) {
  const int legs = ClassAt(CompetitorAt(team).classIndex).legs;
  // Entry 0 is the team and 1 to `legs` are its runners. The -1 marks a place that CheckRelayTeam
  // did not fill.
  std::vector<int16_t> members(static_cast<size_t>(std::max(legs, GetMaxLegCount())) + 2, -1);
  if (CheckRelayTeam(team, members, legs) < 1) return {};
  // One missing leg leaves the whole team out, and this is settled before anything is written or
  // counted.
  for (int k = 0; k <= legs; ++k)
    if (members[static_cast<size_t>(k)] < 0) return {};
  std::string out = "<joukkue>\n";
  for (int k = 0; k <= legs; ++k) {
    // "LPD" is kept for the team's record: its runners are written as "OK" and so with their
    // times. Other statuses pass to every runner unchanged.
    out += WriteSkiXmlAthlete(members[static_cast<size_t>(k)], k == 0 ? status : (strcmp(status, "LPD") ? status : "OK"),
                              optional) +
           "\n";
    ++*athletes;
  }
  return out + "</joukkue>\n";
}

}  // namespace

// The sport's code is stored as the row's item data, so Make reads the code itself and does not
// depend on the row order. An unknown code leaves row 0 selected.
int FillSportCombo(Hwnd combo, int code) {
  ComboResetContent(combo);
  int rows = 0, selected = 0;
  for (const SportEntry* s = kSports; s->code > 0; ++s, ++rows) {
    const int row = ComboAddString(combo, s->name);
    ComboSetItemData(combo, row, s->code);
    if (s->code == code) selected = row;
  }
  ComboSetCurSel(combo, selected);
  return rows;
}

const std::vector<std::string>& SkiClassNames() { return ClassNames(); }
void FreeSkiClassNames() { ClassNames().clear(); }

// The single box in the template is a model: its place, size and font are read, then it is
// destroyed and its id goes to the first real box. Returns the number of boxes made, or -1 when
// there is no model, no key or a box cannot be created.
int FillSkiClassCheckboxes(Hwnd dialog, int firstId, int perColumn) {
  FreeSkiClassNames();
  const std::vector<std::string> keys = ProfileKeys("Hiihtoluokat", IniPath());
  const Hwnd model = GetDlgItem(dialog, firstId);
  if (!model) return -1;
  const Rect cell = GetWindowRect(model);
  const Font font = GetWindowFont(model);
  DestroyWindow(model);
  // Tested after the model is gone, so that an empty list leaves no captionless box on the dialog.
  if (keys.empty()) return -1;
  int made = 0;
  for (const std::string& key : keys) {
    const std::string caption = ProfileGetString("Hiihtoluokat", key, "", IniPath());
    // A key without a caption takes neither an id nor a place in the grid, so the ids stay without
    // gaps.
    if (caption.empty()) continue;
    // Reached only when there is one more caption after the twentieth box, so exactly 20 give no
    // message.
    if (made == kMaxSkiClasses) {
      MessageBox(dialog, "Luokkia enemm\xe4n kuin sopii", "Virhe", MB_OK);
      break;
    }
    // The boxes fill downwards first: with 7 per column, the box numbered 9 from zero goes to
    // column 1, row 2. The lower limit of 1 keeps a zero `perColumn` from dividing by zero.
    const int column = made / std::max(perColumn, 1), row = made % std::max(perColumn, 1);
    const int x = cell.left + column * (cell.Width() + 2), y = cell.top + row * (cell.Height() + 2);
    const Hwnd box = CreateControl(dialog, WindowKind::AutoCheckBox, firstId + made, caption,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   Rect{x, y, x + cell.Width(), y + cell.Height()});
    if (!box) return -1;
    SetWindowFont(box, font);
    // Added only once the box exists, which keeps the names in step with the ids.
    ClassNames().push_back(key);
    ++made;
  }
  return made;
}

// The element ends without a line feed, which the callers add. `status` decides the shape: "OK"
// gives a time and may give points, while the others write the status text in place of the result.
std::string WriteSkiXmlAthlete(int competitor, const char* status, unsigned optional) {
  const Competitor& c = CompetitorAt(competitor);
  const ClassRecord& cls = ClassAt(c.classIndex);
  std::string out = "<urheilija>\n";
  // In a relay class the team's own record also gets this element, with leg 0.
  if (cls.legs > 0 || c.leg != 0) out += "<osuus>" + std::to_string(c.leg) + "</osuus>\n";
  out += Element("sporttiid", Trimmed(c.licence.data(), 8));
  out += Element("nimi", Trimmed(c.name.data(), 32));
  out += Element("seura", Trimmed(c.club.data(), 36));
  if (optional & kSkiBib) out += "<numero>" + std::to_string(c.bib) + "</numero>\n";
  if (!strcmp(status, "OK")) {
    char time[kTimeTextSize];
    // A class precision of 0 means that the class has none of its own and the competition's
    // default applies.
    FormatTime(time, c.totalTime, cls.precision ? static_cast<TimePrecision>(cls.precision) : Clock().defaultPrecision);
    const std::string result = Trimmed(time, static_cast<int>(strlen(time)));
    // A competitor outside the competition has the time marked "(UP)" and gets no placing.
    if (c.flags & kFlagOutsideCompetition) {
      out += Element("tulos", result + " (UP)");
    } else {
      out += Element("tulos", result);
      out += "<sijoitus>" + std::to_string(c.rank) + "</sijoitus>\n";
    }
    // Points need both the operator's tick and a value above zero, so a missing value leaves the
    // element out instead of writing 0.00.
    if ((optional & kSkiRankingPoints) && c.points > 0) out += "<rankingpisteet>" + Number("%.2f", c.points) + "</rankingpisteet>\n";
    if ((optional & kSkiFisPoints) && c.racePoints > 0) out += "<fispisteet>" + Number("%.2f", c.racePoints) + "</fispisteet>\n";
  } else {
    out += Element("tulos", status);
    // This is how a lapped competitor keeps the placing, since StatusOf gives "LPD" only with a
    // rank above zero.
    if (c.rank > 0) out += "<sijoitus>" + std::to_string(c.rank) + "</sijoitus>\n";
  }
  return out + "</urheilija>";
}

// Returns the number of athlete elements written, or -1 when the file cannot be made; 0 is
// therefore a written file with no athletes in it.
int WriteSkiFederationXml(Hwnd owner, const SkiXmlRequest& request, std::string_view path, std::string_view infoFile) {
  const CompetitionHeader& h = Event().Header();
  std::string text = std::string(kUtf8Bom) + "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<kilpailu>\n";
  text += Element("kisaid", Trimmed(h.code.data(), 6));
  text += Element("nimi", Trimmed(h.name.data(), 35));
  text += Element("laji", SportName(request.sport));
  text += "<luokat>\n";
  for (const std::string& key : request.classifications) text += Element("luokka", key);
  text += "</luokat>\n";
  text += Element("paikka", ProfileGetString("RACEINFO", "PLACE", "", infoFile));
  text += Element("kausi", ProfileGetString("RACEINFO", "SEASON", "", infoFile));
  auto number = [&](const char* key) { return ProfileGetInt("RACEINFO", key, 0, infoFile); };
  char date[40];
  // The numbers are not padded, so the seventh of March ends in "-3-7"; a key missing from the
  // info file gives 0.
  snprintf(date, sizeof date, "<pvm>%d-%d-%d</pvm>\n", number("Year"), number("MONTH"), number("DAY"));
  text += date;
  text += "<sarjat>\n";
  int athletes = 0;
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    // Class 17 is in byte 17 / 8 = 2, so the set must have at least three bytes before the bit may
    // be read. A class beyond the set counts as not chosen.
    if (static_cast<size_t>(cls / 8) >= request.classSet.size() ||
        !TestBit(request.classSet.data(), cls))
      continue;
    // The buffer is shared by all classes, so entries left from the one before are cleared first.
    std::fill(order.begin(), order.end(), kEndOfOrder);
    const int n = CollectClassOrder(cls, order, 17, kOrderPlacing);
    text += "<sarja>\n" + Element("tunnus", Trimmed(ClassAt(cls).code.data(), 6));
    text += "<kuvaus>" + AnsiToUtf8(HtmlClassHeadingText(cls)) + "</kuvaus>\n<tulokset>\n";
    // Without this choice a relay class is written like any other, record by record.
    const bool teams = request.relayCompositions && ClassAt(cls).legs > 0;
    auto write = [&](int i, const char* status) {
      const Competitor& c = CompetitorAt(i);
      if (teams) {
        // The order can hold the runners as well as the teams. Only the team's record starts an
        // element here, since WriteTeam fetches its runners itself; writing them too would repeat
        // them.
        if (c.leg == 0) text += WriteTeam(i, status, request.optional, &athletes);
        return;
      }
      // The identifier rule covers single competitors only; the members of a team are written
      // without this test.
      if (request.identifierRequired && LicenceValue(c) < 1) return;
      text += WriteSkiXmlAthlete(i, status, request.optional) + "\n";
      ++athletes;
    };
    // Two passes over the same order put everyone in the competition first and those outside it
    // after them, each group still in placing order.
    for (bool outside : {false, true})
      for (int p = 0; p < n; ++p) {
        const int i = order[static_cast<size_t>(p)];
        if (static_cast<bool>(CompetitorAt(i).flags & kFlagOutsideCompetition) == outside && HasResult(i))
          write(i, StatusOf(CompetitorAt(i)));
      }
    if (!request.onlyResults) {
      // The order of this table is the order of the groups in the file. The last mask joins two
      // flags, so a doctor's note is written as "DNS" too.
      const std::pair<uint32_t, const char*> groups[] = {{kFlagStatusCsp, "CSP"},
                                                         {kFlagDisqualified, "DSQ"},
                                                         {kFlagDidNotFinish, "DNF"},
                                                         {kFlagDidNotStart | kFlagDoctorsNote, "DNS"}};
      for (const auto& [mask, status] : groups)
        for (int p = 0; p < n; ++p)
          if (CompetitorAt(order[static_cast<size_t>(p)]).flags & mask) write(order[static_cast<size_t>(p)], status);
    }
    text += "</tulokset>\n</sarja>\n";
  }
  text += "</sarjat>\n</kilpailu>\n";
  return CommitOutputFile(owner, path, WithCrLf(text)) ? athletes : -1;
}

namespace {

// Shared by the dialog's handlers: Init sets the info file's path, which Save names in its error
// and Make passes to the writer.
struct SkiState {
  std::string infoFile;
  // True while Init fills the fields. Setting an edit's text raises EN_CHANGE, which Command would
  // otherwise take for the operator's typing.
  bool loading = false;
};
SkiState& Ski() {
  static SkiState state;
  return state;
}

void Status(Hwnd dialog, const char* text) { SetDlgItemText(dialog, kSkiStatus, text); }

// False when the comments file could not be written: the operator is told and Save stays
// on. The code and name are in the competition itself and are taken either way.
bool Save(Hwnd dialog) {
  // Through the comments file's own writes: the other workstations get what changed.
  bool ok = WriteCommentFileValue("RACEINFO", "DAY", GetDlgItemText(dialog, kSkiDay));
  // `ok` stands last on purpose of order: the write is run even when an earlier one failed, and
  // the failure is still remembered.
  ok = WriteCommentFileValue("RACEINFO", "MONTH", GetDlgItemText(dialog, kSkiMonth)) && ok;
  ok = WriteCommentFileValue("RACEINFO", "Year", GetDlgItemText(dialog, kSkiYear)) && ok;
  ok = WriteCommentFileValue("RACEINFO", "SEASON", GetDlgItemText(dialog, kSkiSeason)) && ok;
  const std::string place = GetDlgItemText(dialog, kSkiPlace);
  // A place of one or two characters is not written, so the file keeps the place it had, and this
  // does not count as a failure.
  if (place.size() > 2) ok = WriteCommentFileValue("RACEINFO", "PLACE", place) && ok;
  CompetitionHeader& h = Event().Header();
  FillField(h.code.data(), 6, GetDlgItemText(dialog, kSkiCode));
  FillField(h.name.data(), 35, GetDlgItemText(dialog, kSkiName));
  if (!ok) {
    ReportRaceInfoNotWritten(dialog, Ski().infoFile);
    Status(dialog, "Muutoksia ei tallennettu");
    return false;
  }
  Status(dialog, "Tallennettu");
  // Turning the button off is what marks the edits as saved, because Pending looks at nothing
  // else.
  EnableDlgItem(dialog, kSkiSave, false);
  return true;
}

bool Pending(Hwnd dialog) { return IsWindowEnabled(GetDlgItem(dialog, kSkiSave)); }

void Init(Hwnd dialog) {
  Ski().infoFile = RaceInfoFile();
  if (Ski().infoFile.empty()) {
    MessageBox(dialog, "Ei kisatiedostoa", "Avaa kisatiedosto ensin", MB_OK);
    EndDialog(dialog, 0);
    return;
  }
  // Must come before the first field is filled and be cleared after the last one.
  Ski().loading = true;
  CreateClassCheckboxes(dialog, kClassBoxBase, -1, 7, 0, false);
  CreateClassCheckboxes(dialog, kClassBoxBase, kClassFilter, 7, 63, false);
  FillSkiClassCheckboxes(dialog, kSkiClassBoxes, 7);
  FillSportCombo(GetDlgItem(dialog, kSkiSport), 51);
  const std::string& file = Ski().infoFile;
  const LocalTime today = NowLocal();
  // A date part missing from the info file is offered as today's, but reaches the file only
  // through Save.
  SetDlgItemText(dialog, kSkiDay, ProfileGetString("RACEINFO", "DAY", std::to_string(today.day), file));
  SetDlgItemText(dialog, kSkiMonth, ProfileGetString("RACEINFO", "MONTH", std::to_string(today.month), file));
  SetDlgItemText(dialog, kSkiYear, ProfileGetString("RACEINFO", "Year", std::to_string(today.year), file));
  std::string season = ProfileGetString("RACEINFO", "SEASON", "", file);
  // A season of fewer than two characters counts as missing and is taken from the program's own
  // settings instead.
  if (season.size() < 2) season = ProfileGetString("RANKI", "kuluvakausi", "", IniPath());
  SetDlgItemText(dialog, kSkiSeason, season);
  SetDlgItemText(dialog, kSkiCode, Trimmed(Event().Header().code.data(), 6));
  SetDlgItemText(dialog, kSkiName, Trimmed(Event().Header().name.data(), 35));
  SetDlgItemText(dialog, kSkiPlace, ProfileGetString("RACEINFO", "PLACE", "", file));
  EnableDlgItem(dialog, kSkiSave, false);
  Ski().loading = false;
}

// Saves or passes over pending edits, collects the choices, asks for a path and writes. Answering
// no to the question goes on with the date, place and season already in the info file.
void Make(Hwnd dialog) {
  if (Pending(dialog)) {
    const int answer = MessageBox(dialog, "Muutokset mukaan tiedostoon?", "Varmistus", MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    // A save that failed stops here: the file would carry the values the comments file
    // still holds.
    if (answer == IDYES && !Save(dialog)) return;
  }
  SkiXmlRequest request;
  for (size_t k = 0; k < SkiClassNames().size(); ++k)
    if (IsDlgButtonChecked(dialog, kSkiClassBoxes + static_cast<int>(k)) == BST_CHECKED)
      request.classifications.push_back(SkiClassNames()[k]);
  // At least one classification is required, and this is checked before a file name is asked for.
  if (request.classifications.empty()) {
    MessageBox(dialog, "Luokitus unohtui ?", "Varmistus", MB_OK);
    return;
  }
  // The bits are numbered by class from 1, so bit 0 stays unused. For 100 classes this gives 100 /
  // 8 + 2 = 14 bytes, enough for bits 0 to 111.
  request.classSet.assign(static_cast<size_t>(Event().MaxClasses()) / 8 + 2, 0);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls))
      SetBit(request.classSet.data(), cls);
  const Hwnd combo = GetDlgItem(dialog, kSkiSport);
  // With no row selected the request falls back to 51, the code Init also selects.
  request.sport = ComboGetCurSel(combo) >= 0 ? static_cast<int>(ComboGetItemData(combo, ComboGetCurSel(combo))) : 51;
  auto ticked = [&](int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
  request.optional = (ticked(kSkiBibBox) ? kSkiBib : 0u) | (ticked(kSkiRankingBox) ? kSkiRankingPoints : 0u) |
                     (ticked(kSkiFisBox) ? kSkiFisPoints : 0u);
  request.relayCompositions = ticked(kSkiRelayBox);
  request.identifierRequired = ticked(kSkiDropNoId);
  request.onlyResults = ticked(kSkiOnlyResults);
  const std::string code = GetDlgItemText(dialog, kSkiCode);
  // A calendar number 1234 suggests "1234.xml"; without one the dialog opens on the "*.xml"
  // pattern.
  std::string path = TransferFolder() + (code.empty() ? "*.xml" : code + ".xml");
  if (!AskFileName(dialog, 1, "xml", "Minne siirret\xe4\xe4n", path, "XML Files|*.xml|")) return;
  const int athletes = WriteSkiFederationXml(dialog, request, path, Ski().infoFile);
  char text[64];
  snprintf(text, sizeof text, "XML:ss\xe4 on %d tulosrivi\xe4", athletes);
  // With bibs the archive would take a team under a clash bib with a negative bib, and two
  // teams of one number both under it: the status says which still need a number.
  std::string shared;
  if (athletes >= 0 && (request.optional & kSkiBib))
    shared = LogTeamNumberNotices(TeamNumberNotices([&](int cls) {
      // Only the chosen classes are looked at, with the same limit on the set's size as in the
      // writer.
      return static_cast<size_t>(cls / 8) < request.classSet.size() && TestBit(request.classSet.data(), cls);
    }));
  Status(dialog, (shared.empty() ? std::string(text) : std::string(text) + "; " + shared).c_str());
}

// Serves the Exit button and is also the handler given to ShowForm. Answering no drops the edits
// and closes.
void Leave(Hwnd dialog) {
  // A save that failed keeps the dialog open with what was typed.
  if (Pending(dialog) && MessageBox(dialog, "Muutosten talletus ?", "Varmistus", MB_YESNO) == IDYES && !Save(dialog))
    return;
  FreeSkiClassNames();
  EndDialog(dialog, 0);
}

void Command(Hwnd dialog, int id, int code) {
  switch (id) {
    case kSkiSave: Save(dialog); return;
    case kSkiMake: Make(dialog); return;
    case kSkiAllClasses: TickClassBoxes(dialog, [](int) { return true; }); return;
    case IDCANCEL:
      // Cancel asks nothing and drops the edits; with the button off, Pending is false from here
      // on.
      EnableDlgItem(dialog, kSkiSave, false);
      FreeSkiClassNames();
      EndDialog(dialog, 0);
      return;
    case kSkiExit: Leave(dialog); return;
    default: break;
  }
  // This relies on the ids from kSkiSeason to kSkiYear being consecutive: an edit field numbered
  // outside them would not turn Save on.
  if (id >= kSkiSeason && id <= kSkiYear && code == static_cast<int>(EN_CHANGE) && !Ski().loading) {
    EnableDlgItem(dialog, kSkiSave, true);
    Status(dialog, "Tallenna muutoksesi ennen XML-tiedoston tekoa");
  }
}

DialogTemplate MakeTemplate() {
  DialogTemplate t{"DOR_KANSI", "Maastohiihdon XML-arkistoon vienti", 0, 0, 430, 306, {}};
  auto& c = t.controls;
  auto field = [&](int id, const char* label, int x, int y, int labelWidth, int width) {
    AddLabelledEdit(c, id, label, x, y, labelWidth, width);
  };
  field(kSkiSeason, "Kausi", 8, 8, 60, 40);
  field(kSkiCode, "Kalenterinumero", 8, 24, 60, 40);
  field(kSkiName, "Kisan nimi", 8, 40, 60, 150);
  field(kSkiPlace, "Paikkakunta", 8, 56, 60, 100);
  c.push_back(Label(-1, "P\xe4iv\xe4ys", 8, 74, 60, 9));
  c.push_back(EditBox(kSkiDay, 70, 72, 18, 12));
  c.push_back(EditBox(kSkiMonth, 90, 72, 18, 12));
  c.push_back(EditBox(kSkiYear, 110, 72, 28, 12));
  c.push_back(Label(-1, "Laji", 8, 90, 60, 9));
  c.push_back(ComboBox(kSkiSport, 70, 88, 90, 14));
  c.push_back(GroupBox(-1, "Valinnaiset tiedot", 240, 4, 185, 100));
  c.push_back(CheckBox(kSkiBibBox, "L\xe4ht\xf6numero", 246, 16, 170, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kSkiRankingBox, "Ranking-pisteet", 246, 28, 170, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kSkiFisBox, "FIS-pisteet", 246, 40, 170, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kSkiRelayBox, "&Viestist\xe4 kokoonpanot", 246, 56, 170, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kSkiDropNoId, "&Pois ilman sporttiID:t\xe4 olevat", 246, 68, 170, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kSkiOnlyResults, "&Ainoastaan tuloksen saaneet", 246, 80, 170, 10, BS_AUTOCHECKBOX));
  c.push_back(GroupBox(-1, "Luokitus", 5, 106, 420, 90));
  // Only the model for FillSkiClassCheckboxes; its place and size here set the grid of the real
  // boxes.
  c.push_back(CheckBox(kSkiClassBoxes, "", 10, 118, 100, 10, BS_AUTOCHECKBOX));
  c.push_back(GroupBox(-1, "K\xe4sitelt\xe4v\xe4t sarjat", 5, 198, 420, 70));
  c.push_back(CheckBox(kClassBoxBase, "", 10, 210, 52, 10, BS_AUTOCHECKBOX));
  c.push_back(Label(kSkiStatus, "", 8, 272, 415, 9));
  c.push_back(Button(kSkiSave, "&Tallenna muutokset", 5, 286, 80, 14));
  c.push_back(Button(kSkiMake, "Tee &XML", 90, 286, 60, 14));
  c.push_back(Button(kSkiAllClasses, "&Kaikki sarjat", 155, 286, 60, 14));
  c.push_back(Button(IDCANCEL, "&Peruuta", 300, 286, 60, 14));
  c.push_back(DefaultButton(kSkiExit, "&Exit", 365, 286, 60, 14));
  return t;
}

}  // namespace

// Built at the first call and kept, so the reference stays valid while the dialog is open.
const DialogTemplate& SkiXmlTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

int ShowSkiXml(Hwnd owner) { return ShowForm(owner, SkiXmlTemplate(), {Init, Command, Leave}); }

}  // namespace tikora
