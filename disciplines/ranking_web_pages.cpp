/*
 * Turns the season's ranking file into HTML pages and club points. A list built and sorted by
 * BuildRankingList is read record by record in WritePages, which starts a new page or heading
 * whenever the group code changes. The pass by class group also fills a group table and a
 * fixed-column club text file; WriteClubClassification sorts that file by club and turns ranks
 * into points with the group sizes from the table. Both stages draw on one shared sort, so a list
 * must be read out or drained before the next begins.
 */
#include "disciplines/ranking_web_pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/external_sort.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "disciplines/ranking_file.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/html_pages.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

// Longest club line plus room to spare: 36 club + 1 + 6 group + 1 + 4 rank + 1 + 32 name = 81
// characters. A change to FormatClubClassificationLine has to keep within this.
constexpr int kClubRecord = 83;
// Limit of the group table. Groups past it still get their pages and club lines, but no athlete
// count.
constexpr size_t kMostGroups = 20;
constexpr int kClubSortKeyLength = 36;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

void Box(Hwnd owner, const std::string& text, const char* caption) { MessageBox(owner, text, caption, MB_OK); }

// The casts matter: where char is signed, a byte above 0x7F, such as a Finnish letter, would be
// negative and be cut off as if it were a space.
std::string Trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return std::string(text.substr(a, b - a));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SameNoCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// A name holding a slash or backslash is taken as a complete path; a bare name goes to the working
// folder.
std::string InWorkFolder(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return name;
  return WorkFilePath(name);
}

// Row styles and link templates: read once per run of the program, as the pages of one
// season look the same.
struct WebSettings {
  std::string section;
  std::string headingStyle, nameStyle, pointsStyle, eventLink, athleteLink, season;
};
std::optional<WebSettings>& CachedSettings() {
  static std::optional<WebSettings> settings;
  return settings;
}
// The section given in the first call fills the cache, and later calls get the same values
// whatever section they pass. The returned reference is valid until ResetRankingWebSettings
// empties the cache.
const WebSettings& Settings(const char* section) {
  std::optional<WebSettings>& s = CachedSettings();
  if (!s) {
    const std::string ini = Ini();
    s = WebSettings{section,
                    ProfileGetString(section, "Otsikkorivityyli", "BGCOLOR=#FFCCFF ", ini),
                    ProfileGetString(section, "Nimirivityyli", "BGCOLOR=#FFCCFF ", ini),
                    ProfileGetString(section, "Pisterivityyli", "BGCOLOR=#FFFFCC ", ini),
                    ProfileGetString(section, "Kisalinkki", "", ini),
                    ProfileGetString(section, "Urhelinkki", "", ini),
                    ProfileGetString(section, "kuluvakausi", "", ini)};
  }
  return *s;
}

// A text file named in the section copied into the page; short names mean none.
void CopyNamedFile(int page, const char* section, const char* key) {
  const std::string name = ProfileGetString(section, key, "", Ini());
  if (name.size() > 5) CopyTextFileToOutput(page, InWorkFolder(name));
}

void CrLf(int page, std::string_view text) { WriteOutputLineCrLf(page, text); }

// Reads off what is left in the shared sort. Used when a pass is given up midway, so that no
// records remain when the next list is sorted.
void DrainSort() {
  while (SortGetRecord()) {
  }
}

// Stops at the first slot at or below 0.001, so it relies on the slots being filled from the front
// without gaps.
int FilledSlots(const RankingRecord& r) {
  int filled = 0;
  while (filled < kRankingSlots && r.slots[static_cast<size_t>(filled)].points > 0.001) ++filled;
  return filled;
}

// Club points of one club while the page is written.
struct ClubCounters {
  // Indexed by kAgeYouth, kAgeElite and kAgeAdult, the kinds that ClassifyAgeGroup returns.
  std::array<int, 3> points{};
  int athletes = 0;
};

void WriteClubClassificationRow(int page, const std::string& club, const ClubCounters& c) {
  CrLf(page, "<tr><td>" + HtmlEscape(Trim(club)) +
                 Format("</td><td>%4d</td><td>%4d</td><td>%4d</td><td>%4d</td></tr>", c.points[kAgeYouth],
                        c.points[kAgeElite], c.points[kAgeAdult], c.athletes));
}

// Sorts the text file by club and rank; the records in the sort, -1 without the file.
int SortClubClassificationFile(Hwnd dialog, const std::string& path) {
  CloseComparisonFile();
  FILE* f = std::fopen(NativePath(path).c_str(), "rb");
  if (!f) {
    Box(dialog, path, "Tiedostoa ei ole");
    return -1;
  }
  // The request holds a bare pointer to this text. Being static, it outlives the function, as the
  // caller goes on fetching sorted records after the return.
  static std::string folder;
  folder = WorkFolder();
  SortRequest request;
  request.folder = folder.c_str();
  request.recordLength = kClubRecord;
  request.keys[0] = SortKey{1, kClubSortKeyLength, 'A'};
  request.keys[1] = SortKey{44, 4, 'A'};
  if (SortInit(&request) != 0) {
    std::fclose(f);
    Box(dialog, "SortInit", "Lajittelu t\xf6kkii");
    return -1;
  }
  int lines = 0, sorted = 0;
  std::string line;
  while (ReadRankingTextLine(f, &line)) {
    if (line.empty()) continue;
    ++lines;
    // A line the sort refuses is reported and left out, and the rest go on; the closing message
    // shows both counts, so a difference reveals the loss.
    if (!PutSortText(line, kClubRecord)) {
      Box(dialog, line, "Lajittelu t\xf6kkii");
      continue;
    }
    ++sorted;
  }
  if (std::fclose(f) != 0) Box(dialog, "Lopetus", "Lajittelu t\xf6kkii");
  // The null record ends the input; it has to come after the last line and before the caller
  // fetches sorted records.
  SortPutRecord(nullptr);
  Box(dialog, Format("Seuraluokittelutietoja oli %d kpl, lajitteluun %d kpl", lines, sorted), "Tilanne");
  return sorted;
}

// What one pass over the sorted list writes: the pages, and in the pass by group also
// the group table and the club classification lines.
// The group's heading row: its code and the name of its class or sex.
void WriteRankingGroupHeading(int output, std::string_view groupCode, const char* section) {
  const WebSettings& s = Settings(section);
  const std::string code(groupCode);
  WriteOutputLine(output, Format("<TR %s>\n", s.headingStyle.c_str()));
  WriteOutputLine(output, "<TD COLSPAN=2 NOWRAP>" + HtmlEscape(code) + "</TD>\n");
  std::string name;
  const int cls = code.size() > 1 ? FindClassByCode(code) : -1;
  if (cls >= 1) {
    name = Trim(FieldText(ClassAt(cls).name).substr(0, 35));
  } else if (code.size() == 1) {
    const char sex = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
    name = std::string(sex == 'L' || sex == 'N' || sex == 'T' ? "Naiset" : "Miehet") + " yhteens\xe4";
  } else {
    char longName[36] = {};
    MakeClassLongName(code, longName, 0);
    name = Trim(std::string_view(longName, strnlen(longName, 35)));
  }
  WriteOutputLine(output, "<TD COLSPAN=5>" + HtmlEscape(name) + "</TD>\n");
  WriteOutputLine(output, "</TR>\n");
}

// Carries the choices of one pass into WritePages and its tallies back out. With onePage negative,
// each group gets a page of its own; otherwise the caller owns the page and writes its head and
// end.
struct PagePass {
  RankingGroupTable* groups = nullptr;  // null in the pass by sex
  AtomicFileWriter* clubFile = nullptr;
  // Characters of the record that form the group code: 3 for a class group, 1 for the sex letter.
  // It goes with the key length given to BuildRankingList, since records of one group must come in
  // succession.
  int keyLength = 3;
  // A club group's page: every group on this one page, only the first `topN` of each
  // and the athletes of the clubs in `clubList`.
  int onePage = -1;
  int topN = 0;
  Hwnd clubList = 0;
  int athletes = 0;
  int mostResults = 0;
};

// Walks the sorted records into pages; 0, or -1 when a page cannot be made.
int WritePages(Hwnd window, const char* section, PagePass* pass) {
  int page = pass->onePage;
  bool first = true;
  std::string group, previousValue;
  int running = 0, rank = 0, groupIndex = -1;
  for (std::string record = NextRankingListRecord(); !record.empty(); record = NextRankingListRecord()) {
    // Record layout: the group code from 0, the value text at 4 to 10, the ranking-file line from
    // 12. Anything shorter than 13 has no line to parse.
    if (record.size() < 13) continue;
    RankingRecord r;
    ReadRankingRecord(record.substr(12), &r, section);
    const std::string code = Trim(record.substr(0, static_cast<size_t>(pass->keyLength)));
    if (first || !SameNoCase(code, group)) {
      first = false;
      group = code;
      if (pass->groups) {
        RankingGroupTable& t = *pass->groups;
        if (t.codes.size() < kMostGroups) {
          t.codes.push_back(code);
          t.counts.push_back(0);
          groupIndex = static_cast<int>(t.codes.size()) - 1;
        } else {
          // The table is full. With -1 the counting below is skipped, rather than adding these
          // athletes to the previous group's count.
          groupIndex = -1;
        }
      }
      if (pass->onePage >= 0)
        WriteRankingGroupHeading(page, code, section);
      else
        page = OpenRankingHtmlPage(page, code, section);
      if (page < 0) {
        Box(window, "Tulostustiedosto", "Tarkista nimi");
        DrainSort();
        return -1;
      }
      running = 0;
      // Without this, a group whose first value equals the last value of the group before would
      // start with that group's rank instead of 1.
      previousValue.clear();
    }
    ++running;
    const std::string value = record.substr(4, 7);
    // Equal value texts share a rank and the next value takes its running place: values 90, 85,
    // 85, 80 give ranks 1, 2, 2, 4.
    if (value != previousValue) rank = running;
    previousValue = value;
    if (pass->groups && groupIndex >= 0) ++pass->groups->counts[static_cast<size_t>(groupIndex)];
    // The limit goes by running place, not rank. With topN 10 and two athletes tied at 10, the
    // second is the 11th and is shown only if the club is in the list box. Athletes passed over
    // still advance the places of those after them.
    if (pass->onePage >= 0 && running > pass->topN) {
      const std::string club = Trim(r.club);
      if (club.empty() || !pass->clubList || ListBoxFindString(pass->clubList, -1, club) < 0) continue;
    }
    WriteRankingHtmlRow(page, rank, record.substr(4), r, section);
    if (pass->clubFile) pass->clubFile->Write(FormatClubClassificationLine(code, rank, r));
    ++pass->athletes;
    pass->mostResults = std::max(pass->mostResults, FilledSlots(r));
  }
  // The loop ends at an empty record, so a record still in the sort means the list was not read to
  // its end.
  if (SortGetRecord()) {
    Box(window, "Liikaa tietueita", "Lajittelussa virhe");
    DrainSort();
  }
  // A page given by the caller is left open here, and an empty list has opened none.
  if (page >= 0 && pass->onePage < 0) {
    WriteRankingHtmlEnd(page, section);
    CloseOutputFileReported(page);
  }
  return 0;
}

}  // namespace

void ResetRankingWebSettings() { CachedSettings().reset(); }

// Replaces each "<...>" with the next ';'-separated value; the text inside the brackets is
// ignored, so only order counts. "r/<a>/<b>.htm" with "ABC;24;" gives "r/ABC/24.htm". Once the
// values run out the marks become empty, and a '<' that is never closed is copied as it stands
// with the rest.
std::string FillLinkTemplate(std::string_view linkTemplate, std::string_view values) {
  std::string out;
  size_t next = 0;
  for (size_t k = 0; k < linkTemplate.size(); ++k) {
    if (linkTemplate[k] != '<') {
      out += linkTemplate[k];
      continue;
    }
    const size_t close = linkTemplate.find('>', k);
    if (close == std::string_view::npos) {
      out += linkTemplate.substr(k);
      break;
    }
    const size_t end = std::min(values.find(';', next), values.size());
    if (next < values.size()) out += values.substr(next, end - next);
    next = end < values.size() ? end + 1 : values.size();
    k = close;
  }
  return out;
}

// With the pattern "rank$$$.htm", "M21" gives "rankM21.htm" and the sex letter "M" gives
// "rankM_yhteensa.htm", where the pattern's own ending is dropped. Codes are cut or padded with
// spaces to 3 characters. A pattern without "$$$" is set aside for the code plus ".htm", which
// keeps the groups in separate files.
std::string RankingPageName(std::string_view pattern, std::string_view groupCode) {
  std::string name(pattern);
  const size_t marks = name.find("$$$");
  if (marks == std::string::npos) return std::string(groupCode) + ".htm";
  if (groupCode.size() == 1) {
    const size_t first = name.find('$');
    return name.substr(0, first) + std::string(groupCode) + "_yhteensa.htm";
  }
  std::string code(groupCode.substr(0, std::min<size_t>(groupCode.size(), 3)));
  code.resize(3, ' ');
  name.replace(marks, 3, code);
  return name;
}

void WriteRankingHtmlHead(int page, const char* section) {
  CrLf(page, "<HTML>");
  CrLf(page, "<HEAD>");
  CrLf(page, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  CrLf(page, "<meta name=\"GENERATOR\" content=\"Tikora\">");
  CrLf(page, "<TITLE>DOR:n Ranki</TITLE>");
  CopyNamedFile(page, section, "Tyylit");
  CrLf(page, "</HEAD>");
  CopyNamedFile(page, section, "Otsikot");
}

void WriteRankingHtmlEnd(int page, const char* section) {
  CrLf(page, "</TABLE>");
  CopyNamedFile(page, section, "Loppuselvitys");
  CrLf(page, "</BODY></HTML>");
}

// Ends and closes the previous page first, so a caller simply passes the last handle, or -1 at the
// start. On -1 the previous page is already closed and must not be used again.
int OpenRankingHtmlPage(int page, std::string_view groupCode, const char* section) {
  if (page >= 0) {
    WriteRankingHtmlEnd(page, section);
    CloseOutputFileReported(page);
  }
  const std::string pattern = ProfileGetString(section, "Tulokset", "$$$.htm", Ini());
  const int output = OpenOutputFile(InWorkFolder(RankingPageName(pattern, groupCode)));
  if (output < 0) return -1;
  WriteRankingHtmlHead(output, section);
  WriteRankingGroupHeading(output, groupCode, section);
  return output;
}

// Returns the number of table rows written: 1 for the athlete alone, 2 with the results row. The
// results row is left out when "peruslista" is set or no slot has points.
int WriteRankingHtmlRow(int page, int rank, std::string_view valueText, const RankingRecord& record,
                        const char* section) {
  const WebSettings& s = Settings(section);
  const std::string value(valueText.substr(0, std::min(valueText.find(';'), valueText.size())));
  const std::string link = FillLinkTemplate(s.athleteLink, Format("%u;", record.licence));
  CrLf(page, Format("<TR %s>", s.nameStyle.c_str()) +
                 Format("<TD NOWRAP>%3d.&nbsp;&nbsp;&nbsp;&nbsp;(%u)</TD>", rank, record.yearOfBirth) +
                 "<TD NOWRAP><A href=\"" + HtmlEscape(link) + Format("\">%u</A></TD>", record.licence) + "<TD COLSPAN=2>" +
                 HtmlEscape(record.name) + "</TD>" + "<TD COLSPAN=2>" + HtmlEscape(record.club) + "</TD>" +
                 "<TD NOWRAP>" + value + "</TD>" + "</TR>");
  if (ProfileGetInt(section, "peruslista", 0, Ini()) != 0) return 1;
  const int most = ProfileGetInt(section, "listakisat", 5, Ini());
  std::string row;
  int cells = 0;
  // Starts at 1 because slot 0 holds the ranking value, not a result.
  for (size_t k = 1; k < record.slots.size() && cells < most; ++k) {
    const RankingSlot& slot = record.slots[k];
    if (slot.points <= 0.001) continue;
    if (cells == 0) row = Format("<TR %s>", s.pointsStyle.c_str()) + "<TD NOWRAP>&nbsp;</TD>";
    const std::string eventLink = FillLinkTemplate(s.eventLink, slot.event + ";" + s.season + ";");
    // Quoted: a link with '=' or '&' is not a bare attribute value.
    row += "<TD NOWRAP><A href=\"" + HtmlEscape(eventLink) + "\">" + HtmlEscape(slot.event) + "</A>" +
           Format("&nbsp;/&nbsp;%.2f ", slot.points) + "</TD>";
    ++cells;
  }
  if (cells == 0) return 1;
  // Fills the row to 6 cells, which with the leading blank one makes the 7 columns of the athlete
  // row.
  for (; cells < 6; ++cells) row += "<TD NOWRAP>&nbsp;</TD>";
  CrLf(page, row + "</TR>");
  return 2;
}

// Fixed columns that WriteClubClassification cuts by position: club 0 to 35, group 37 to 42, rank
// 44 to 47, name from 49, with ';' between. Padding and cutting keep the offsets true whatever the
// length of the names.
std::string FormatClubClassificationLine(std::string_view groupCode, int rank, const RankingRecord& record) {
  std::string club = record.club.substr(0, std::min<size_t>(record.club.size(), 36));
  club.resize(36, ' ');
  std::string group(groupCode.substr(0, std::min<size_t>(groupCode.size(), 6)));
  group.resize(6, ' ');
  std::string name = Trim(record.name);
  if (name.size() > 32) name.resize(32);
  return club + ";" + group + ";" + Format("%4d;", rank) + name + "\n";
}

int GetRankPercentilePoints(std::string_view rankText, int athletes) {
  const int rank = std::atoi(std::string(rankText).c_str());
  if (rank < 1) return 0;
  // Rounds half up. With 25 athletes the limits are 3, 13 and 25, so ranks 1-3 give 10 points,
  // 4-13 give 6 and 14-25 give 3. With 4 athletes the 10 percent limit is 0 and nobody gets 10;
  // with 0 athletes every rank gives 0.
  auto share = [&](int percent) { return static_cast<int>(std::floor(percent * athletes / 100.0 + 0.5)); };
  if (rank <= share(10)) return 10;
  if (rank <= share(50)) return 6;
  if (rank <= share(100)) return 3;
  return 0;
}

// The kind follows from the code alone; *index is the place of the group in the table, or -1 when
// it is not there, and the caller then counts the group as having 0 athletes.
int ClassifyAgeGroup(std::string_view code, const RankingGroupTable& groups, int* index) {
  const std::string c = Upper(code.substr(0, std::min<size_t>(code.size(), 3)));
  *index = -1;
  for (size_t k = 0; k < groups.codes.size(); ++k)
    if (SameNoCase(groups.codes[k], c)) {
      *index = static_cast<int>(k);
      break;
    }
  if (c == "MYL" || c == "NYL") return kAgeElite;
  if (c == "N18" || c == "N20" || c == "M20" || c == "M18") return kAgeYouth;
  return kAgeAdult;
}

// A configured name under 2 characters counts as unset; the default name then goes to the Excel
// folder, or to the working folder when that is not set.
std::string ClubClassificationPath(const char* key, const char* defaultName) {
  const std::string ini = Ini();
  const std::string name = ProfileGetString("Seuraluokittelu", key, "", ini);
  if (name.size() >= 2) return InWorkFolder(name);
  std::string folder = ProfileGetString("Excel", "Kansio", WorkFolder(), ini);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + defaultName;
}

int WriteClubClassification(Hwnd dialog, const RankingGroupTable& groups, const char* section) {
  (void)section;
  if (SortClubClassificationFile(dialog, ClubClassificationPath("TXT", "seuraluokitus.txt")) < 0) return -1;
  const std::string path = ClubClassificationPath("HTM", "seuraluokitus.htm");
  const int page = OpenOutputFile(path);
  if (page < 0) {
    Box(dialog, path, "Tiedostoa ei voi tehd\xe4");
    DrainSort();
    return -2;
  }
  if (Event().ClassCount() < 2) FillField(Event().Header().name.data(), 35, "Seuraluokittelu");
  // One page: the frame split of the result pages is not used here.
  uint16_t& html = ListSettings().htmlOptions;
  const uint16_t savedHtml = html;
  // htmlOptions is shared with the other lists and `html` refers to it directly, so the saved
  // value is put back as soon as the page start is written.
  html = static_cast<uint16_t>(html & ~kHtmlFrames);
  WriteHtmlPageStart(35, page, "", "Tulostus");
  html = savedHtml;
  WriteOutputLine(page, "<table>\n");
  CrLf(page, "<tr><th>Seura</th><th>Nuor</th><th>Huippu</th><th>Aikuis</th><th>Urheilijat</th></tr>");
  std::string club;
  ClubCounters counters;
  bool any = false;
  for (const uint8_t* record = SortGetRecord(); record; record = SortGetRecord()) {
    const std::string line = SortRecordText(record, kClubRecord);
    // 49 characters reach through the ';' after the rank; a shorter line lacks a field that is cut
    // out below.
    if (line.size() < 49) continue;
    const std::string thisClub = line.substr(0, 36);
    // The sort brings a club's lines together, so a change of club completes the previous row.
    // `any` keeps the first line from writing an empty row, and the last club is written after the
    // loop.
    if (any && !SameNoCase(thisClub, club)) {
      WriteClubClassificationRow(page, club, counters);
      counters = ClubCounters{};
    }
    club = thisClub;
    any = true;
    int index = -1;
    const int kind = ClassifyAgeGroup(Trim(line.substr(37, 6)), groups, &index);
    const int athletes = index >= 0 ? groups.counts[static_cast<size_t>(index)] : 0;
    counters.points[static_cast<size_t>(kind)] += GetRankPercentilePoints(line.substr(44, 4), athletes);
    ++counters.athletes;
  }
  if (SortGetRecord()) {
    Box(dialog, "Liikaa tietueita", "Lajittelussa virhe");
    DrainSort();
  }
  if (any) WriteClubClassificationRow(page, club, counters);
  CrLf(page, "</table>");
  CrLf(page, "<hr>");
  CrLf(page, "<table>");
  CrLf(page, "<tr><th>Sarja</th><th>kpl</th></tr>");
  for (size_t k = 0; k < groups.codes.size(); ++k)
    CrLf(page, Format("<tr><td>%3.3s</td><td align=\"center\"> %d </td></tr>", HtmlEscape(groups.codes[k]).c_str(),
                      groups.counts[k]));
  CrLf(page, "</table>");
  WriteHtmlFooter(page, "Tulostus");
  return CloseOutputFileReported(page) ? 0 : -2;
}

// Writes into a page the caller has already opened and leaves it open. Nothing is written to it
// when the list is empty and -1 is returned.
int WriteClubGroupRankingHtml(int page, Hwnd dialog, int listId, int topN) {
  const char* section = RankingSection();
  if (BuildRankingList(dialog, section, 3, false) < 1) return -1;
  WriteRankingHtmlHead(page, section);
  PagePass club;
  club.onePage = page;
  club.topN = topN;
  club.clubList = GetDlgItem(dialog, listId);
  WritePages(dialog, section, &club);
  WriteRankingHtmlEnd(page, section);
  Box(dialog, Format("Ranking rivej\xe4 tulostettu %d kilpailijalta", club.athletes), "Tilanne");
  return 0;
}

int MakeRankingWebPages(Hwnd window) {
  const char* section = RankingSection();
  RankingGroupTable groups;
  if (BuildRankingList(window, section, 3, true) < 1) return 0;
  const std::string clubPath = ClubClassificationPath("TXT", "seuraluokitus.txt");
  if (ProfileGetString("Seuraluokittelu", "TXT", "", Ini()).size() < 2)
    ProfileWriteString("Seuraluokittelu", "TXT", clubPath, Ini());
  AtomicFileWriter clubFile;
  if (!clubFile.Open(NativePath(clubPath))) {
    Box(window, clubPath, "Tiedostoa ei voida tehd\xe4");
    DrainSort();
    return 0;
  }
  PagePass byGroup{&groups, &clubFile, 3};
  // A failed pass discards the club file, so a half-written list never reaches the classification.
  if (WritePages(window, section, &byGroup) < 0) {
    clubFile.Abort();
    return -1;
  }
  Box(window,
      Format("Ranking rivej\xe4 tulostettu %d kilpailijalta. Suurin kisam\xe4\xe4r\xe4 oli %d kisaa.", byGroup.athletes,
             byGroup.mostResults),
      "Tilanne");
  // Must come before WriteClubClassification, which opens the finished file by its path.
  if (!clubFile.Commit()) {
    Box(window, clubPath + "\n" + clubFile.Error(), "Tiedostoa ei voida tehd\xe4");
    return -1;
  }
  if (WriteClubClassification(window, groups, section) < 0) return -1;
  // The first list has been used up and the sort has since served the club file, so the list is
  // built anew, now grouped by sex letter. This pass has no group table or club file, which keeps
  // it from counting athletes twice.
  if (BuildRankingList(window, section, 1, false) < 1) return 0;
  PagePass bySex{nullptr, nullptr, 1};
  return WritePages(window, section, &bySex);
}

}  // namespace tikora
