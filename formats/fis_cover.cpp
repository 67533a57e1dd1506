/*
 * Edits the cover data of a FIS race, kept in the race's comments file, and makes web pages and
 * XML result files with it. Init picks the file and Load fills the dialog; typing turns the Save
 * button on, and that button's state is the record of unsaved changes. Output offers to save
 * first, because the writers read the file and not the dialog. It then gathers the ticked classes
 * and passes them to the HTML writers here or to the XML writers. The HTML writers need no dialog
 * state: they take an order or a class set.
 */
#include "formats/fis_cover.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "formats/fis_points.h"
#include "formats/fis_results_xml.h"
#include "formats/form_dialog.h"
#include "formats/race_xml.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/html_pages.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/row_layouts.h"
#include "starts/sprint_overall.h"

namespace tikora {

// The program's settings file (services/settings.h, whose list options clash with the
// list settings' names here).
std::string IniPath();

using namespace platform;

namespace {

// The same name selects the column layout, the page start and the footer, so the three stay in
// step.
constexpr const char* kLayout = "FISHTML_rivi";
// Bounds both the code and the width array in WriteFisHtmlFile; LoadRowParams is given it as their
// size.
constexpr int kMaxColumns = 30;
constexpr int kClassFilter = kNoHeader | kNoRelay | kNoTeamResult | kNoAuxiliary;

// The result is cut at 511 characters. Text that can grow longer, such as the cells of a result
// row, is therefore appended outside the call.
std::string Format(const char* format, auto... values) {
  char text[512];
  snprintf(text, sizeof text, format, values...);
  return text;
}

// A competitor needs both a clear out-of-results flag and a time of at least 1. One with neither
// the flag nor a time fails here and is also passed over by the no-result rows.
bool InResults(const Competitor& c) { return !(c.flags & kFlagOutOfResults) && c.totalTime >= 1; }

// A class precision of 0 means the class has none of its own, and the clock's default applies.
TimePrecision PrecisionOf(const Competitor& c) {
  const uint8_t own = ClassAt(c.classIndex).precision;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

std::string Info(std::string_view file, const char* section, const char* key, const std::string& def = "") {
  return ProfileGetString(section, key, def, file);
}

// The default covers only a missing or empty value; text that does not start with a number gives 0
// through atoi.
int InfoNumber(std::string_view file, const char* key, int def) {
  const std::string text = Info(file, "RACEINFO", key);
  return text.empty() ? def : atoi(text.c_str());
}

// The parts of a jury value; a missing part is a single blank.
std::vector<std::string> JuryParts(std::string_view file, const char* key, size_t count) {
  // The value is split at semicolons into exactly `count` parts, so callers can index them without
  // a size check. With count 4, "A;;FIN" gives "A", " ", "FIN", " ": the second part is empty, and
  // the fourth lies past the end of the text.
  std::string value = Info(file, "JURYINFO", key);
  std::vector<std::string> parts;
  size_t at = 0;
  while (parts.size() < count) {
    if (at > value.size()) {
      parts.push_back(" ");
      continue;
    }
    size_t end = value.find(';', at);
    if (end == std::string::npos) end = value.size();
    std::string part = value.substr(at, end - at);
    parts.push_back(part.empty() ? " " : HtmlEscape(part));
    at = end + 1;
  }
  return parts;
}

void Line(int output, const std::string& text) { WriteOutputLine(output, text); }

// Opens the table that the jury rows, captions and results are written into; WriteFisHtmlFile
// closes it. Each of day, month and year falls back to today's on its own.
void WriteDateTable(int output, int columns, std::string_view file) {
  const LocalTime today = NowLocal();
  Line(output, Format("<TABLE border=\"%d\">\n", ListSettings().htmlOptions & kHtmlBorderMask));
  Line(output, Format("<tr><td colspan=%d align=right>%d.%d.%d</td></tr>\n", columns,
                      InfoNumber(file, "DAY", today.day), InfoNumber(file, "MONTH", today.month),
                      InfoNumber(file, "Year", today.year)));
}

// The jury and course blocks share the table with the results, so their column spans must add up
// to n. For n = 7, l = 4 and r = 3, split into 2 + 2 and 1 + 2; the weather row takes w = 3 and s
// = 4, split into 2 + 1 and 2 + 2.
void WriteJuryTable(int output, int n, std::string_view file, bool finnish) {
  const int l = n - n / 2, r = n - l;
  const int l1 = l - l / 2, l2 = l / 2, r1 = r / 2, r2 = r - r1;
  auto text = [&](const char* fi, const char* en) { return finnish ? fi : en; };
  auto course = [&](const char* key) { return ProfileGetInt("COURSEINFO", key, 0, file); };
  Line(output, Format("<tr><td colspan=%d>%s</td><td colspan=%d>%s</td></tr>\n", l,
                      text("Tuomarineuvosto", "Jury Information"), r,
                      text("Kilpailuradan tiedot", "Course Information")));
  struct JuryLine {
    const char* fi;
    const char* en;
    const char* key;
    size_t parts;
  } jury[] = {
      {"FIS Tekninen asiantuntija(TD):", "FIS Technical Delegate:", "TD", 4},
      {"FIS Avustava TD:", "FIS Assistant TD:", "ASSTD", 4},
      {"Avustava kansallinen TD:", "Assistant TD Nat:", "NATTD", 4},
      {"Kilpailun johtaja:", "Chief of Competition:", "CHIEF", 3},
      {"Kilpailusihteeri:", "Secretary of Race:", "SECR", 3},
  };
  struct CourseLine {
    const char* fi;
    const char* en;
    const char* key;
  } courses[] = {
      {"Nimi:", "Name:", "Name"},
      {"Korkeusero (HD):", "Height Difference (HD):", "HD"},
      {"Suurin nousu (MC):", "Maximum Climb (MC):", "MC"},
      {"Kokonaisnousu (TC):", "Total Climb (TC):", "TC"},
      {"Kierroksen pituus:", "Length of Lap:", "LAPLEN"},
      {"Kierrosten m\xe4\xe4r\xe4:", "Number of Laps:", "LAPS"},
  };
  // There are six course lines but five jury lines, so the last row gets empty cells on the jury
  // side to keep the course cells in their columns.
  for (int k = 0; k < 6; ++k) {
    if (k < 5) {
      const std::vector<std::string> p = JuryParts(file, jury[k].key, jury[k].parts);
      std::string value = p[0] + " " + p[1] + " (" + p[2] + ")";
      // Only the three delegate lines have a fourth part, written after the brackets: "A;B;FIN;12"
      // becomes "A B (FIN) 12". The chief and the secretary end at the brackets.
      if (jury[k].parts == 4) value += " " + p[3];
      Line(output, Format("<tr><td colspan=%d>%s</td><td colspan=%d> %s</td>", l1, text(jury[k].fi, jury[k].en), l2,
                          value.c_str()));
    } else {
      Line(output, Format("<tr><td colspan=%d></td><td colspan=%d></td>", l1, l2));
    }
    // The first course line is text and must be escaped; the others are read as whole numbers,
    // with 0 for a missing key.
    const std::string value = k == 0 ? HtmlEscape(Info(file, "COURSEINFO", "Name"))
                                     : std::to_string(course(courses[k].key));
    Line(output, Format("<td colspan=%d>%s</td><td colspan=%d>%s</td></tr>\n", r1,
                        text(courses[k].fi, courses[k].en), r2, value.c_str()));
  }
  const int w = n / 2, s = n - w;
  const int w1 = w - w / 2, w2 = w / 2, s1 = s / 2, s2 = s - s1;
  Line(output, Format("<tr><td colspan=%d>%s</td><td colspan=%d>%s</td></tr>\n", w,
                      text("S\xe4\xe4tiedot", "Weather Information"), s, text("Lumitilanne", "Snow Information")));
  auto weather = [&](const char* key) { return HtmlEscape(Info(file, "WEATHERINFO", key)); };
  Line(output, Format("<tr><td colspan=%d>%s</td><td colspan=%d>%s</td><td colspan=%d>%s</td><td colspan=%d>%s</td></tr>\n",
                      w1, text("S\xe4\xe4tila:", "Weather:"), w2, weather("WEATHER").c_str(), s1,
                      text("Lumiolosuhteet:", "Snow:"), s2, weather("SNOW").c_str()));
  Line(output, Format("<tr><td colspan=%d>%s</td><td colspan=%d>%s</td><td colspan=%d>%s</td><td colspan=%d>%s</td></tr>\n",
                      w1, text("Ilman l\xe4mp\xf6tila:", "Airtemperature:"), w2, weather("AIRTEMP").c_str(), s1,
                      text("Lumen l\xe4mp\xf6tila:", "Snowtemperature:"), s2, weather("SNOWTEMP").c_str()));
}

// Builds the cells for one competitor in the order of the field codes. The caller supplies the
// place, since it depends on which rows were written before; 0 is passed for those without a
// result.
std::string Cells(int competitor, const uint8_t* codes, int columns, int place) {
  const Competitor& c = CompetitorAt(competitor);
  std::string row;
  for (int k = 0; k < columns; ++k) {
    char text[kFieldTextSize];
    FormatFieldValue(codes[k], text, c, c.classIndex, PrecisionOf(c), place, true);
    row += std::string("<td>") + text + "</td>";
  }
  return row;
}

}  // namespace

// Writes the rows of a whole list, in two passes: first those with a result, then, unless dropped,
// those flagged out of the results. The order must already be sorted by time, because only
// neighbouring rows are compared for ties.
int WriteFisHtmlResultRow(int output, std::span<const uint16_t> order, const uint8_t* codes, int columns,
                          bool fisCodedOnly, bool dropNoResult) {
  int rows = 0, place = 0;
  TimeValue previous = -1;
  for (uint16_t i : order) {
    // Lists may be padded with this mark after their last competitor, so it ends the list before
    // the span does.
    if (i == kEndOfOrder) break;
    const Competitor& c = CompetitorAt(i);
    if (!InResults(c) || (fisCodedOnly && FisCodeValue(i) < 1)) continue;
    ++rows;
    // Places count the rows written, not the original placing, so a competitor left out for
    // lacking a FIS code moves the later ones up. Equal times share a place: 100, 105, 105, 110
    // give 1, 2, 2, 4. The start value -1 can't equal a time that passed InResults.
    if (c.totalTime != previous) place = rows;
    previous = c.totalTime;
    // The row style follows the place and not the row number, so tied competitors get the same
    // style.
    Line(output, Format("<tr class=%s>", place % 2 ? "PARITON" : "PARILLINEN") + Cells(i, codes, columns, place) +
                     "</tr>\n");
  }
  if (!dropNoResult) {
    for (uint16_t i : order) {
      if (i == kEndOfOrder) break;
      Competitor& c = CompetitorAt(i);
      if (!(c.flags & kFlagOutOfResults)) continue;
      // This changes the event data, not just the page. It comes before the FIS code test, so the
      // points are also cleared for flagged competitors who get no row; with dropNoResult the pass
      // is skipped and the points stay.
      c.racePoints = 0;
      if (fisCodedOnly && FisCodeValue(i) < 1) continue;
      Line(output, "<tr>" + Cells(i, codes, columns, 0) + "</tr>\n");
      ++rows;
    }
  }
  return rows;
}

// Works in two ways. Without a class set, `order` is written as one combined list under the jury
// table; with one, `order` is not used and each class in the set gets its own heading and list.
// The result is the number of rows, and 0 also stands for a file that could not be opened or
// closed properly.
int WriteFisHtmlFile(std::string_view path, std::span<const uint16_t> order, std::string_view heading,
                     const uint8_t* classSet, std::string_view infoFile, const FisHtmlOptions& options) {
  int output = OpenOutputFile(path);
  if (output < 0) return 0;
  // The page start hands back the output to go on with, so the handle must be taken from its
  // result and checked again.
  output = WriteHtmlPageStart(21, output, "", kLayout);
  if (output < 0) return 0;
  Line(output, Format("<p><H3><CENTER>%s</CENTER></H3></p>\n", HtmlEscape(heading).c_str()));
  uint8_t codes[kMaxColumns];
  uint32_t widths[kMaxColumns];
  const int columns = LoadRowParams(kLayout, IniPath(), codes, widths, kMaxColumns);
  WriteDateTable(output, columns, infoFile);
  if (!classSet) WriteJuryTable(output, columns, infoFile, options.finnish);
  Line(output, "<tr>\n");
  for (int k = 0; k < columns; ++k) {
    std::string caption;
    BuildColumnCaptions(codes[k], &caption);
    // A column without a caption still gets a header cell with a blank, which keeps the headers
    // aligned with the result cells.
    if (caption.empty()) caption = " ";
    caption = HtmlEscape(caption);
    // A width below 1 means none was set, and the browser chooses.
    if (widths[k] >= 1) Line(output, Format("<th align=left width=\"%d%%\">%s</th>\n", widths[k], caption.c_str()));
    else Line(output, Format("<th align=left>%s</th>\n", caption.c_str()));
  }
  Line(output, "</tr>\n");
  int rows = 0;
  if (!classSet) {
    rows = WriteFisHtmlResultRow(output, order, codes, columns, options.fisCodedOnly, options.dropNoResult);
  } else {
    // One buffer serves all classes in turn. It has room for every competitor plus two end marks,
    // so even a class holding everybody fits.
    std::vector<uint16_t> list(static_cast<size_t>(Event().CompetitorCount()) + 2);
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
      if (!TestBit(classSet, cls)) continue;
      const ClassRecord& k = ClassAt(cls);
      const bool fitness = ClassKindOf(k) == kKindFitness;
      // Fitness classes are collected with their own placing and order, and classes decided by
      // points with a different placing from the rest.
      const int placing = fitness ? 0 : (k.flags[0] & kClassByPoints) ? 8 : 7;
      // Wipes what the previous class left, which could otherwise follow a shorter list.
      std::fill(list.begin(), list.end(), kEndOfOrder);
      const int n = CollectClassOrder(cls, list, placing, fitness ? 20 : kOrderPlacing);
      WriteHtmlClassRow(output, cls, codes, columns);
      rows += WriteFisHtmlResultRow(output, std::span<const uint16_t>(list.data(), static_cast<size_t>(n)), codes,
                                    columns, options.fisCodedOnly, options.dropNoResult);
    }
  }
  // Closes the table opened in WriteDateTable, so it has to come after the last class and before
  // the footer.
  Line(output, "</table>\n");
  WriteHtmlFooter(output, kLayout);
  // The rows count only once the file is closed without an error; otherwise the caller would
  // report results that never reached the disk.
  return CloseOutputFileReported(output) ? rows : 0;
}

// Asks for the target file, starting in the web folder of the settings or else in the work folder.
// A cancelled choice gives 0, the same as a file without rows.
int WriteFisHtml(Hwnd owner, std::span<const uint16_t> order, std::string_view heading, const uint8_t* classSet,
                 std::string_view infoFile, const FisHtmlOptions& options) {
  std::string path = ProfileGetString("Tulostus", "WWWKansio", WorkFolder(), IniPath());
  // Either kind of slash is accepted as the folder's end. An empty folder gets none, as a lone
  // separator would point at the root of the drive.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += "*.htm";
  if (!AskFileName(owner, 1, "htm", "Minne web-tuloste", path, "HTML-files(*.htm;*.html)|*.htm;*.html|")) return 0;
  return WriteFisHtmlFile(path, order, heading, classSet, infoFile, options);
}

// Proposes a name for the file dialog: place "A/B" and codex "1234" give "A_B_1234.xml" after the
// transfer folder. A missing place is only warned about, and a missing codex leaves a "*.xml"
// pattern for the operator to complete.
std::string FisXmlFileName(std::string_view infoFile, Hwnd owner) {
  std::string name = TransferFolder();
  std::string place = Info(infoFile, "RACEINFO", "PLACE");
  if (place.empty()) {
    MessageBox(owner, "Place must be, now missing", "Warning", MB_OK);
  } else {
    if (size_t slash = place.rfind('/'); slash != std::string::npos) place[slash] = '_';
    name += place + "_";
  }
  const std::string codex = Info(infoFile, "RACEINFO", "CODEX");
  name += codex.empty() ? "*.xml" : codex + ".xml";
  return name;
}

namespace {

// The file is chosen once in Init and used by Load, Save and Output, so they all work on the same
// race even if another one is opened meanwhile.
struct CoverState {
  std::string infoFile;
};
CoverState& Cover() {
  static CoverState state;
  return state;
}

struct Field {
  int id;
  const char* section;
  const char* key;
};
// Ties each edit box to its section and key for both Load and Save. Save rewrites the course and
// weather sections whole from these entries, so a key missing here would vanish from them. The key
// texts are what saved files hold; changing one cuts off the values already there.
const Field kFields[] = {
    {kCoverSeason, "RACEINFO", "SEASON"},       {kCoverCodex, "RACEINFO", "CODEX"},
    {kCoverNation, "RACEINFO", "NATION"},       {kCoverCategory, "RACEINFO", "CATECORY"},
    {kCoverDiscipline, "RACEINFO", "DISCIPLINE"}, {kCoverPlace, "RACEINFO", "PLACE"},
    {kCoverFisList, "RACEINFO", "FISlist"},     {kCoverFValue, "RACEINFO", "FVALUE"},
    {kCoverCalcPenalty, "RACEINFO", "CALCPENALTY"}, {kCoverAppPenalty, "RACEINFO", "APPPENALTY"},
    {kCoverTrackName, "COURSEINFO", "Name"},    {kCoverHd, "COURSEINFO", "HD"},
    {kCoverMc, "COURSEINFO", "MC"},             {kCoverTc, "COURSEINFO", "TC"},
    {kCoverLapLength, "COURSEINFO", "LAPLEN"},  {kCoverLaps, "COURSEINFO", "LAPS"},
    {kCoverWeather, "WEATHERINFO", "WEATHER"},  {kCoverSnow, "WEATHERINFO", "SNOW"},
    {kCoverAirTemp, "WEATHERINFO", "AIRTEMP"},  {kCoverSnowTemp, "WEATHERINFO", "SNOWTEMP"},
};
// The boxes of one jury line have consecutive ids starting from `first`, one for each part of the
// stored value.
struct Jury {
  const char* key;
  int first;
  int parts;
};
// The lines take 4 + 4 + 4 + 3 + 3 = 18 ids without gaps. Command relies on that total when it
// recognises a jury box, and MakeTemplate on the order of the lines.
const Jury kJury[] = {{"TD", kCoverJury, 4},      {"ASSTD", kCoverJury + 4, 4}, {"NATTD", kCoverJury + 8, 4},
                      {"CHIEF", kCoverJury + 12, 3}, {"SECR", kCoverJury + 15, 3}};

// Shown when the file lacks the key. A default reaches the file only when the operator saves.
std::string Default(int id) {
  const LocalTime today = NowLocal();
  switch (id) {
    case kCoverSeason: return std::to_string(today.year);
    case kCoverCodex: return "race #";
    case kCoverNation: return "FIN";
    case kCoverFisList: return "0";
    case kCoverFValue: return "800";
    case kCoverCalcPenalty:
    case kCoverAppPenalty: return "0.0";
    case kCoverHd: case kCoverMc: case kCoverTc: case kCoverLapLength: case kCoverLaps: return "0";
    default: return "";
  }
}

// Reads the flag, or sets it first when `set` is true. While it is on, Command ignores change
// notices, so filling the boxes from the file does not count as editing. There is one flag for the
// whole program, not one for each dialog.
bool Loading(Hwnd dialog, bool set = false, bool value = false) {
  static bool loading = false;
  (void)dialog;
  if (set) loading = value;
  return loading;
}

void Load(Hwnd dialog) {
  const std::string& file = Cover().infoFile;
  Loading(dialog, true, true);
  const LocalTime today = NowLocal();
  SetDlgItemText(dialog, kCoverDay, Info(file, "RACEINFO", "DAY", std::to_string(today.day)));
  SetDlgItemText(dialog, kCoverMonth, Info(file, "RACEINFO", "MONTH", std::to_string(today.month)));
  SetDlgItemText(dialog, kCoverYear, Info(file, "RACEINFO", "Year", std::to_string(today.year)));
  for (const Field& f : kFields) SetDlgItemText(dialog, f.id, Info(file, f.section, f.key, Default(f.id)));
  for (const Jury& j : kJury) {
    const std::string value = Info(file, "JURYINFO", j.key);
    size_t at = 0;
    // Stops once `at` has passed the end of the text, leaving the remaining boxes as they were.
    // "A;B" fills two boxes: after "B", `at` is 4 and the size 3.
    for (int k = 0; k < j.parts && at <= value.size(); ++k) {
      size_t end = value.find(';', at);
      if (end == std::string::npos) end = value.size();
      SetDlgItemText(dialog, j.first + k, value.substr(at, end - at));
      at = end + 1;
    }
  }
  // Must follow the last text set above; left on, it would keep Save disabled whatever the
  // operator typed.
  Loading(dialog, true, false);
}

// False when the comments file could not be written: the operator is told, Save stays
// on and the typed values stay in the dialog to be saved again.
bool Save(Hwnd dialog) {
  // Through the comments file's own writes: the other workstations get what changed.
  bool ok = true;
  auto put = [&ok](const char* section, const char* key, std::optional<std::string> value) {
    // The write stands before `&& ok` so that it is made even after an earlier one failed. One
    // failure thus does not hold back the remaining values, yet the result stays false.
    ok = WriteCommentFileValue(section, key, value) && ok;
  };
  put("RACEINFO", "DAY", GetDlgItemText(dialog, kCoverDay));
  put("RACEINFO", "MONTH", GetDlgItemText(dialog, kCoverMonth));
  put("RACEINFO", "Year", GetDlgItemText(dialog, kCoverYear));
  // These five are stored as typed; the loop only looks up their section and key. Place and FIS
  // list are written separately because they are checked first.
  for (int id : {kCoverSeason, kCoverCodex, kCoverNation, kCoverCategory, kCoverDiscipline})
    for (const Field& f : kFields)
      if (f.id == id) put(f.section, f.key, GetDlgItemText(dialog, id));
  const std::string place = GetDlgItemText(dialog, kCoverPlace);
  if (place.empty()) {
    // A missing place is passed as no value rather than as empty text. The warning does not make
    // the save fail, and the other fields are still written.
    put("RACEINFO", "PLACE", std::nullopt);
    MessageBox(dialog, "Place must be, now missing", "Warning", MB_OK);
  } else {
    put("RACEINFO", "PLACE", place);
  }
  const std::string fisList = GetDlgItemText(dialog, kCoverFisList);
  // The default "0" counts as missing here, so a list number left untouched brings the warning on
  // each save.
  if (atoi(fisList.c_str()) >= 1) {
    put("RACEINFO", "FISlist", fisList);
  } else {
    put("RACEINFO", "FISlist", std::nullopt);
    MessageBox(dialog, "Fislist number missing ", "Warning", MB_OK);
  }
  put("RACEINFO", "FVALUE", GetDlgItemText(dialog, kCoverFValue));
  put("RACEINFO", "CALCPENALTY", GetDlgItemText(dialog, kCoverCalcPenalty));
  put("RACEINFO", "APPPENALTY", GetDlgItemText(dialog, kCoverAppPenalty));
  // The jury, course and weather sections hold just the dialog's values.
  std::vector<std::pair<std::string, std::string>> jury;
  for (const Jury& j : kJury) {
    std::string value;
    // The separators are written even between empty parts, so each part keeps its position: a
    // delegate with only a nation becomes ";;FIN;", which Load puts back in the third box.
    for (int k = 0; k < j.parts; ++k) value += (k ? ";" : "") + GetDlgItemText(dialog, j.first + k);
    jury.emplace_back(j.key, value);
  }
  ok = WriteCommentFileSection("JURYINFO", jury) && ok;
  for (const char* section : {"COURSEINFO", "WEATHERINFO"}) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Field& f : kFields)
      if (strcmp(f.section, section) == 0) lines.emplace_back(f.key, GetDlgItemText(dialog, f.id));
    ok = WriteCommentFileSection(section, lines) && ok;
  }
  if (!ok) {
    ReportRaceInfoNotWritten(dialog, Cover().infoFile);
    SetDlgItemText(dialog, kCoverStatus, "Modifications NOT saved");
    return false;
  }
  EnableDlgItem(dialog, kCoverSave, false);
  SetDlgItemText(dialog, kCoverStatus, "Modifications saved");
  return true;
}

// The Save button doubles as the mark of unsaved changes: whatever enables or disables it also
// decides whether Output and Leave ask about saving.
bool Pending(Hwnd dialog) { return IsWindowEnabled(GetDlgItem(dialog, kCoverSave)); }

// Before an output: save, go on or stop. A save that failed stops the output, which would
// otherwise be made of the values the file still holds.
bool SaveFirst(Hwnd dialog) {
  if (!Pending(dialog)) return true;
  const int answer = MessageBox(dialog, "Shall I save the changes before printing ?", "Varmistus", MB_YESNOCANCEL);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return Save(dialog);
  // After No, the output is made from the values in the file, and the typed ones stay pending.
  return true;
}

std::vector<uint8_t> TickedSet(Hwnd dialog) {
  // Class numbers start at 1, so the set needs room for bit MaxClasses itself; 100 classes give 12
  // + 2 = 14 bytes.
  std::vector<uint8_t> bits(static_cast<size_t>(Event().MaxClasses()) / 8 + 2);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) SetBit(bits.data(), cls);
  return bits;
}

std::vector<uint16_t> TickedOrder(Hwnd dialog) {
  const std::vector<uint8_t> bits = TickedSet(dialog);
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
  // Cut to the number collected, so an empty vector means that the ticked classes hold nobody to
  // list; Output tests for that.
  order.resize(static_cast<size_t>(CollectClassSetOrder(bits.data(), order, 7, kOrderPlacing)));
  return order;
}

FisHtmlOptions Options(Hwnd dialog) {
  // The values are matched to the members of FisHtmlOptions by position, so this order must follow
  // the struct.
  return {IsDlgButtonChecked(dialog, kCoverFinnish) == BST_CHECKED,
          IsDlgButtonChecked(dialog, kCoverDropNoFis) == BST_CHECKED,
          IsDlgButtonChecked(dialog, kCoverDropNoResult) == BST_CHECKED};
}

// The format must hold exactly one %d, for the value.
void Status(Hwnd dialog, const char* format, int value) {
  char text[80];
  snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, kCoverStatus, text);
}

// "<name>_<class code>.xml" of the chosen "<name>.xml".
std::string SprintXmlFileName(const std::string& chosen, int cls) {
  std::string stem = chosen;
  // The ending is compared in lower case and removed before the class code is added: "Final.XML"
  // with class "M" gives "Final_M.xml". A name that is nothing but ".xml" is too short for this
  // and is kept whole.
  if (stem.size() > 4) {
    std::string end = stem.substr(stem.size() - 4);
    for (char& c : end) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (end == ".xml") stem.resize(stem.size() - 4);
  }
  return stem + "_" + TrimmedField(ClassAt(cls).code.data(), 6) + ".xml";
}

// Serves all four output buttons. The save question comes first, since the writers take the race
// data from the file; after Cancel or a failed save nothing is written.
void Output(Hwnd dialog, int id) {
  if (!SaveFirst(dialog)) return;
  const FisHtmlOptions options = Options(dialog);
  const std::string& file = Cover().infoFile;
  if (id == kCoverPrintClasses) {
    const std::vector<uint8_t> set = TickedSet(dialog);
    // Passing the class set makes WriteFisHtmlFile collect the classes itself and leave out the
    // jury table, so no order is needed.
    Status(dialog, "%d results in htm-file", WriteFisHtml(dialog, {}, GetDlgItemText(dialog, kCoverClassName), set.data(), file, options));
    return;
  }
  if (id == kCoverSprintXml) {
    std::string name = FisXmlFileName(file, dialog);
    if (!AskFileName(dialog, 1, "xml", "Minne siirret\xe4\xe4n", name, "XML Files|*.xml|")) return;
    // The heat levels come from the overall sprint ranking of each class. Each class is
    // a document of its own: with several ticked, each gets its class code in the name,
    // so none replaces another.
    std::vector<int> ticked;
    for (int cls = 1; cls <= Event().ClassCount(); ++cls)
      if (ClassBoxTicked(dialog, cls)) ticked.push_back(cls);
    const std::string letters = SprintStageLetters(true);
    int written = 0;
    for (int cls : ticked) {
      // With a single class ticked, the name the operator chose is used as it stands.
      const std::string path = ticked.size() > 1 ? SprintXmlFileName(name, cls) : name;
      const int n = WriteFisSprintResultsXml(dialog, cls, letters, path, SprintGoingOn(), file,
                                             {options.fisCodedOnly, options.dropNoResult});
      // Only positive counts are added, so a class that gave no file does not lower the total, and
      // the remaining classes are still tried.
      if (n > 0) written += n;
    }
    Status(dialog, "%d results in XML-files", written);
    return;
  }
  const std::vector<uint16_t> order = TickedOrder(dialog);
  if (order.empty()) {
    SetDlgItemText(dialog, kCoverStatus, "No results in selected classes");
    return;
  }
  if (id == kCoverPrintCover) {
    Status(dialog, "%d results in htm-file",
           WriteFisHtml(dialog, order, GetDlgItemText(dialog, kCoverClassName), nullptr, file, options));
    return;
  }
  std::string name = FisXmlFileName(file, dialog);
  if (!AskFileName(dialog, 1, "xml", "Minne siirret\xe4\xe4n", name, "XML Files|*.xml|")) {
    SetDlgItemText(dialog, kCoverStatus, "No file " + name);
    return;
  }
  Status(dialog, "%d results in XML-file",
         WriteFisRaceResultsXml(dialog, order, name, file, {options.fisCodedOnly, options.dropNoResult}));
}

void Init(Hwnd dialog) {
  // Without a race file there is nothing to load or save into, so the dialog closes before any box
  // is filled.
  Cover().infoFile = RaceInfoFile();
  if (Cover().infoFile.empty()) {
    MessageBox(dialog, "No race file open", "Please open race file first", MB_OK);
    EndDialog(dialog, 0);
    return;
  }
  CreateClassCheckboxes(dialog, kClassBoxBase, -1, 6, 0, false);
  CreateClassCheckboxes(dialog, kClassBoxBase, kClassFilter, 6, 60, false);
  CheckDlgButton(dialog, kCoverDropNoFis, BST_CHECKED);
  Load(dialog);
  // Has to come after Load, so that the dialog opens with nothing pending. Defaults on show, such
  // as the F-value 800, are therefore not in the file until a field is changed and saved.
  EnableDlgItem(dialog, kCoverSave, false);
  SetDlgItemText(dialog, kCoverStatus, "Please update values before making XML-files");
}

// A save that failed keeps the dialog open with what was typed.
void Leave(Hwnd dialog) {
  // The question comes only when something is pending. No closes the dialog and drops the typed
  // values.
  if (Pending(dialog) && MessageBox(dialog, "Do You want save the changes ?", "Varmistus", MB_YESNO) == IDYES &&
      !Save(dialog))
    return;
  EndDialog(dialog, 0);
}

void Command(Hwnd dialog, int id, int code) {
  switch (id) {
    case kCoverSave: Save(dialog); return;
    case kCoverPrintCover:
    case kCoverPrintClasses:
    case kCoverWriteXml:
    case kCoverSprintXml: Output(dialog, id); return;
    case IDCANCEL:
      // Cancel drops the changes without asking; with Save off, Pending no longer reports any.
      EnableDlgItem(dialog, kCoverSave, false);
      EndDialog(dialog, 0);
      return;
    case IDOK:
    case kCoverExit:
      // Enter in a jury field goes on to the next one; on the button it closes.
      if (AdvanceCoverFieldFocus(dialog)) return;
      Leave(dialog);
      return;
    default: break;
  }
  // A class box has the id kClassBoxBase plus the class number, so the subtraction gives the class
  // directly.
  if (id > kClassBoxBase && id <= kClassBoxBase + Event().ClassCount()) {
    // Ticking a class puts its name in the heading box, replacing what was there; with several
    // ticked, the last one ticked gives the heading. Unticking leaves the text alone.
    if (ClassBoxTicked(dialog, id - kClassBoxBase)) {
      const ClassRecord& k = ClassAt(id - kClassBoxBase);
      std::string name(k.name.data(), k.name.size());
      // The class name is a fixed-size field, so its padding is cut off before it is shown.
      name.resize(static_cast<size_t>(TrimmedLength(name.data(), static_cast<int>(name.size()))));
      SetDlgItemText(dialog, kCoverClassName, name);
    }
    return;
  }
  // The ranges rely on the ids of each group being numbered in sequence. A new edit box must fall
  // inside one of them, or typing in it will not turn Save on.
  const bool editField = (id >= kCoverDay && id <= kCoverAppPenalty) || (id >= kCoverJury && id < kCoverJury + 18) ||
                         (id >= kCoverTrackName && id <= kCoverSnowTemp);
  if (editField && code == static_cast<int>(EN_CHANGE) && !Loading(dialog)) EnableDlgItem(dialog, kCoverSave, true);
}

DialogTemplate MakeTemplate() {
  DialogTemplate t{"FIS_KANSI", "FIS-FrontPage", 0, 0, 480, 372, {}};
  auto& c = t.controls;
  // Adds a caption and its edit box together, for the fields that follow the plain layout. The
  // date and jury boxes are placed by hand, as several share one caption.
  auto field = [&](int id, const char* label, int x, int y, int labelWidth, int width) {
    AddLabelledEdit(c, id, label, x, y, labelWidth, width);
  };
  c.push_back(GroupBox(-1, "Race", 5, 4, 230, 128));
  c.push_back(Label(-1, "Date", 10, 18, 40, 9));
  c.push_back(EditBox(kCoverDay, 52, 16, 18, 12));
  c.push_back(EditBox(kCoverMonth, 72, 16, 18, 12));
  c.push_back(EditBox(kCoverYear, 92, 16, 28, 12));
  field(kCoverSeason, "Season", 126, 16, 34, 30);
  field(kCoverCodex, "Codex", 10, 32, 40, 64);
  field(kCoverNation, "Nation", 126, 32, 34, 30);
  field(kCoverCategory, "Catecory", 10, 48, 40, 64);
  field(kCoverDiscipline, "Discipline", 126, 48, 34, 66);
  field(kCoverPlace, "Place", 10, 64, 40, 180);
  field(kCoverFisList, "FIS list", 10, 80, 40, 40);
  field(kCoverFValue, "F-value", 126, 80, 34, 40);
  field(kCoverCalcPenalty, "Calc. penalty", 10, 96, 50, 30);
  field(kCoverAppPenalty, "Appl. penalty", 126, 96, 48, 30);
  c.push_back(GroupBox(-1, "Jury", 240, 4, 235, 128));
  c.push_back(Label(-1, "Lastname", 322, 14, 44, 9));
  c.push_back(Label(-1, "Firstname", 368, 14, 44, 9));
  c.push_back(Label(-1, "Nation", 414, 14, 24, 9));
  c.push_back(Label(-1, "Number", 440, 14, 30, 9));
  // Must be in the same order as kJury, since the loop below pairs them by index.
  const char* juryLabels[] = {"FIS TD", "FIS Assistant TD", "Nat Assistant TD", "Chief race", "Race Secretary"};
  for (int k = 0; k < 5; ++k) {
    const int y = 26 + k * 18;
    c.push_back(Label(-1, juryLabels[k], 245, y + 2, 75, 9));
    c.push_back(EditBox(kJury[k].first, 322, y, 44, 12));
    c.push_back(EditBox(kJury[k].first + 1, 368, y, 44, 12));
    c.push_back(EditBox(kJury[k].first + 2, 414, y, 24, 12));
    // Only lines with four parts get a number box. The ids of the three-part lines run straight on
    // into the next line, so a fourth box there would take the id of another field.
    if (kJury[k].parts == 4) c.push_back(EditBox(kJury[k].first + 3, 440, y, 30, 12));
  }
  c.push_back(GroupBox(-1, "Course", 5, 134, 230, 84));
  field(kCoverTrackName, "Name of track", 10, 146, 60, 160);
  field(kCoverHd, "Heigth Difference (HD), m", 10, 162, 95, 25);
  field(kCoverMc, "Maximum Climb (MC), m", 10, 178, 95, 25);
  field(kCoverTc, "Total Climb (TC), m", 10, 194, 95, 25);
  field(kCoverLapLength, "Length of Lap, m", 134, 162, 62, 30);
  field(kCoverLaps, "Number of Laps", 134, 178, 62, 30);
  c.push_back(GroupBox(-1, "Weather", 240, 134, 235, 84));
  field(kCoverWeather, "Weather", 245, 146, 60, 160);
  field(kCoverSnow, "Snow Condition", 245, 162, 60, 160);
  c.push_back(Label(-1, "Temperatures", 245, 180, 60, 9));
  field(kCoverAirTemp, "Air", 307, 178, 18, 30);
  field(kCoverSnowTemp, "Snow", 365, 178, 22, 30);
  c.push_back(GroupBox(-1, "Classes to be printed or written into XML-file", 5, 220, 470, 80));
  // The template has just this one class box; Init calls CreateClassCheckboxes with the same base
  // id for the classes of the event.
  c.push_back(CheckBox(kClassBoxBase, "", 10, 232, 52, 10, BS_AUTOCHECKBOX));
  field(kCoverClassName, "Class name", 10, 304, 45, 150);
  c.push_back(CheckBox(kCoverFinnish, "Suomeksi", 215, 305, 50, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kCoverDropNoFis, "Drop no FIS-code", 268, 305, 80, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kCoverDropNoResult, "Drop no &result", 350, 305, 80, 10, BS_AUTOCHECKBOX));
  c.push_back(Label(kCoverStatus, "", 10, 320, 460, 9));
  c.push_back(Button(kCoverSave, "&Save modifications", 5, 334, 90, 14));
  c.push_back(Button(kCoverPrintCover, "Print &Coverpage and combined class", 98, 334, 140, 14));
  c.push_back(Button(kCoverPrintClasses, "&Print Classes separately without cover", 241, 334, 150, 14));
  c.push_back(Button(kCoverWriteXml, "&Write XML", 5, 352, 70, 14));
  c.push_back(Button(kCoverSprintXml, "&Sprint Final XML", 78, 352, 80, 14));
  c.push_back(Button(IDCANCEL, "Cancel", 350, 352, 60, 14));
  // As the default button it receives Enter, which is why Command tries AdvanceCoverFieldFocus
  // before it closes the dialog.
  c.push_back(DefaultButton(kCoverExit, "&Exit", 415, 352, 60, 14));
  return t;
}

}  // namespace

// Moves the focus through the jury boxes line by line in the order of kJury, and from the last one
// to the Exit button. Returns false, without moving anything, when the focus is elsewhere,
// including on Exit itself, so the next Enter closes.
bool AdvanceCoverFieldFocus(Hwnd dialog) {
  std::vector<int> order;
  for (const Jury& j : kJury)
    for (int k = 0; k < j.parts; ++k) order.push_back(j.first + k);
  const int focused = GetDlgCtrlID(GetFocus());
  for (size_t k = 0; k < order.size(); ++k) {
    if (order[k] != focused) continue;
    SetFocus(GetDlgItem(dialog, k + 1 < order.size() ? order[k + 1] : kCoverExit));
    return true;
  }
  return false;
}

const DialogTemplate& FisCoverTemplate() {
  // Built on first use and kept until the program ends, so the address given to
  // FormatsDialogTemplates stays valid.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

int ShowFisCover(Hwnd owner) { return ShowForm(owner, FisCoverTemplate(), {Init, Command, Leave}); }

}  // namespace tikora
