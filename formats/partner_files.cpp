/*
 * Writes start lists and entry data for two partner systems and reads tags back from one of them.
 * Each export collects rows class by class in one string and writes the file only at the end,
 * after which the status bar gives the row count, in red when teams need attention. Record texts
 * are joined in the ANSI code page and turned into UTF-8 a row at a time. The identifier import
 * goes the other way: each line is checked in full before a competitor found by bib gets its tags,
 * and refusals gather in a report shown at the end.
 */
#include "formats/partner_files.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/field_text.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/tag_id.h"
#include "formats/import_report.h"
#include "formats/race_xml.h"
#include "core/team_number_notice.h"
#include "formats/xml_output.h"
#include "services/app_state.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/status_bar.h"
#include "platform/files.h"
#include "platform/window/message_box.h"
#include "registration/relay_team_records.h"
#include "results/club_names.h"
#include "results/placings.h"

namespace tikora {

namespace {

std::string ClassCode(int cls) { return TrimmedField(ClassAt(cls).code.data(), 6); }

// Splits the name at blanks into at most nine words; a run of blanks gives no empty word, because
// a word is kept only when its end lies past its start.
std::vector<std::string> Words(const Competitor& c) {
  const std::string name = TrimmedField(c.name.data(), 32);
  std::vector<std::string> words;
  for (size_t at = 0; at < name.size() && words.size() < 9;) {
    size_t end = name.find(' ', at);
    if (end == std::string::npos) end = name.size();
    if (end > at) words.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Firstname, Surname and the surname cut to 16 characters.
std::string NameFields(const Competitor& c) {
  const std::vector<std::string> words = Words(c);
  std::string first, last;
  // The last word is taken as the surname and the rest as first names: "Anna Maria Virta" gives
  // "Anna Maria;Virta;Virta".
  if (words.size() >= 2) {
    for (size_t k = 0; k + 1 < words.size(); ++k) first += (k ? " " : "") + words[k];
    last = words.back();
  } else if (!words.empty()) {
    // A one-word name fills both columns; an empty name leaves all three empty but keeps the
    // separators, so later columns stay in place.
    first = last = words[0];
  }
  return first + ";" + last + ";" + last.substr(0, 16);
}

// The buffer has room for every competitor plus end marks and is then cut to the count returned,
// so callers can loop over it without testing for kEndOfOrder.
std::vector<uint16_t> ClassOrder(int cls) {
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
  order.resize(static_cast<size_t>(CollectClassOrder(cls, order, 0, 11)));
  return order;
}

void Done(int rows) {
  char text[48];
  snprintf(text, sizeof text, "Tehty rivej\xe4 %d kpl", rows);
  SetStatusTextColoured(text, 4, 0, platform::Rgb(0, 255, 0));
}

// Writes the finished text in one go; on failure it shows the path to the operator and returns
// false, which the caller turns into -1.
bool Commit(platform::Hwnd owner, std::string_view path, const std::string& text) {
  if (platform::WriteFileAtomic(platform::NativePath(path), text)) return true;
  platform::MessageBox(owner, path, "Tiedostoa ei ole", platform::MB_OK);
  return false;
}

// Conversion comes after the fields are cut to length, so a cut counts single ANSI bytes and
// cannot split a UTF-8 character.
std::string Row(const std::string& ansi) { return AnsiToUtf8(ansi) + "\r\n"; }

// Number of runners sharing the legs in a pair sprint class, stored as one less: a masked value of
// 1 means 2 runners. 0 means the class is no pair sprint.
int Runners(int cls) {
  const int v = ClassAt(cls).flags[1] & kClassPairSprintMask;
  return v ? v + 1 : 0;
}

// Names of up to 16 characters pass unchanged. If the abbreviated form is still over 15, it ends
// at its first blank when that lies before index 16, otherwise after 16 characters: a first blank
// at index 6 leaves 6 characters.
std::string TeamShortName(const std::string& name) {
  if (name.size() <= 16) return name;
  std::string shortName = AbbreviateClubName(name);
  if (shortName.size() > 15) {
    const size_t blank = shortName.find(' ');
    shortName = shortName.substr(0, blank != std::string::npos && blank < 16 ? blank : 16);
  }
  return shortName;
}

// The team row and its legs; the rows written. A team short of a leg is counted in
// `broken` and logged.
int WriteHegoTeams(int team, std::string* out, int* broken) {
  const Competitor& t = CompetitorAt(team);
  const int cls = t.classIndex;
  const int legs = ClassAt(cls).legs;
  // Indexed by leg number from 1, with -1 for a leg without a runner; sized for the larger of the
  // class's legs and the event's maximum.
  std::vector<int16_t> members(static_cast<size_t>(std::max(legs, GetMaxLegCount())) + 2, -1);
  // A team that fails this check adds neither a row nor a count to `broken`.
  if (CheckRelayTeam(team, members, legs) < 1) return 0;
  const int runners = Runners(cls);
  if (runners) CopyAlternatingLegs(legs, members, runners);
  const std::string code = ClassCode(cls);
  const std::string name = TrimmedField(t.name.data(), 32);
  char head[96];
  // The team number fills Teamid, Cid and Fisno alike. Leg and Firstname stay empty, so the team
  // name that follows lands under Surname.
  snprintf(head, sizeof head, "%d;;%d;%d;%d;%s;;", t.bib, TeamNumber(t), TeamNumber(t), TeamNumber(t),
           HegoCategory(cls));
  std::string row = head + name + ";" + TeamShortName(name) + ";" + TrimmedField(t.club.data(), 36) + ";" + code + ";";
  // One Cid and two empty chip columns per runner in a pair sprint, per leg otherwise: 2 runners
  // give 2 groups however many legs they ski. A missing member still takes its three columns.
  for (int leg = 1; leg <= (runners ? runners : legs); ++leg) {
    const int m = members[static_cast<size_t>(leg)];
    row += (m >= 0 ? TrimmedField(CompetitorAt(m).licence.data(), 8) : std::string()) + ";;;";
  }
  *out += Row(row);
  int rows = 1;
  for (int leg = 1; leg <= legs; ++leg) {
    int m = members[static_cast<size_t>(leg)];
    // In a pair sprint a gap may be filled from the runners' other legs, so the member is read
    // again before the leg is called missing.
    if (m < 0 && runners && FillAlternatingLegs(legs, members, runners) >= 0) m = members[static_cast<size_t>(leg)];
    if (m < 0) {
      ++*broken;
      char text[64];
      snprintf(text, sizeof text, "joukkue %d, osuus %d puuttuu", t.bib, leg);
      AppendLog("Kokoonpanovirhe", (code + " " + text).c_str());
      // The team row and the legs before the gap are already in the output and stay there: with
      // leg 3 missing, 3 rows are returned.
      return rows;
    }
    const Competitor& c = CompetitorAt(m);
    char legHead[24];
    // Bib and Teamid are left empty on a leg row; it belongs to the team row above it, so the
    // order of rows matters.
    snprintf(legHead, sizeof legHead, ";%d;;", leg);
    *out += Row(legHead + TrimmedField(c.licence.data(), 8) + ";" + TrimmedField(c.fisCode.data(), 10) + ";" +
                HegoCategory(c.classIndex) + ";" + NameFields(c) + ";" + TrimmedField(c.club.data(), 36) + ";" +
                ClassCode(c.classIndex) + ";;;;;;;;;;;;;");
    ++rows;
  }
  return rows;
}

}  // namespace

// Formats to whole seconds and turns each dot into a colon, so 10.30.00 becomes 10:30:00.
std::string PartnerStartTime(int competitor) {
  char text[kTimeTextSize];
  FormatTime(text, GetStartTime(competitor), kPrecisionSeconds);
  std::string time = TrimmedField(text, static_cast<int>(strlen(text)));
  for (char& ch : time)
    if (ch == '.') ch = ':';
  return time;
}

// Only the first letter counts, and it is case sensitive. The result points to a string literal,
// so callers need not copy or free it.
const char* HegoCategory(int cls) {
  switch (ClassAt(cls).code[0]) {
    case 'H': case 'M': case 'P': return "CCM";
    case 'L': case 'N': case 'T': case 'W': return "CCL";
    default: return "";
  }
}

int WriteWebscorerFile(std::string_view path, std::span<const uint16_t> classes) {
  std::string text = std::string(kUtf8Bom) + "Name\tTeam name\tDistance\tCategory\tBib\tStart time (hh:mm:ss)\r\n";
  int rows = 0;
  // The first class sets the interval for the whole file; the end mark is tested first because it
  // is no class index.
  const int interval = classes.empty() || classes[0] == kEndOfClasses ? 0 : ClassAt(classes[0]).interval;
  for (uint16_t cls : classes) {
    if (cls == kEndOfClasses) break;
    // A chosen class with another interval is left out without a message, and its competitors are
    // not in the returned count.
    if (ClassAt(cls).interval != interval) continue;
    char distance[32];
    snprintf(distance, sizeof distance, "%.1f km", ClassAt(cls).distance);
    for (uint16_t i : ClassOrder(cls)) {
      const Competitor& c = CompetitorAt(i);
      text += Row(TrimmedField(c.name.data(), 32) + "\t" + TrimmedField(c.club.data(), 36) + "\t" + distance + "\t" +
                  ClassCode(cls) + "\t" + std::to_string(c.bib) + "\t" + PartnerStartTime(i));
      ++rows;
    }
  }
  return platform::WriteFileAtomic(platform::NativePath(path), text) ? rows : -1;
}

int WriteWebscorerStartList(platform::Hwnd owner) {
  // Filled with end marks beforehand, so the list stays terminated however many classes are
  // chosen.
  std::vector<uint16_t> classes(static_cast<size_t>(Event().ClassCount()) + 2, kEndOfClasses);
  if (ChooseOutputClasses(owner, classes) < 1) return 0;
  std::string path = TransferFolder() + "*.txt";
  if (!AskFileName(owner, 1, "txt", "Minne tehd\xe4\xe4n WEBscorer l\xe4ht\xf6lista", path, "Text Files|*.txt|"))
    return 0;
  const int rows = WriteWebscorerFile(path, classes);
  if (rows < 0) {
    platform::MessageBox(owner, path, "Tiedostoa ei ole", platform::MB_OK);
    return -1;
  }
  // The list carries bibs: a team under a clash bib goes with a negative one, two teams of
  // one number each with the bib the operator must still tell apart.
  const int interval = classes.empty() || classes[0] == kEndOfClasses ? 0 : ClassAt(classes[0]).interval;
  // Repeats the class filter of WriteWebscorerFile, so notices concern only classes that went into
  // the file. Change the two together.
  const std::string shared = LogTeamNumberNotices(TeamNumberNotices([&](int cls) {
    if (ClassAt(cls).interval != interval) return false;
    for (uint16_t c : classes) {
      if (c == kEndOfClasses) break;
      if (c == cls) return true;
    }
    return false;
  }));
  // The notice goes in front of the row count, in red; the file is already written, so the count
  // is returned as usual.
  if (!shared.empty()) {
    char text[48];
    snprintf(text, sizeof text, "; Tehty rivej\xe4 %d kpl", rows);
    SetStatusTextColoured(shared + text, 4, 0, platform::Rgb(255, 0, 0));
    return rows;
  }
  Done(rows);
  return rows;
}

int WriteHegoData(platform::Hwnd owner, std::string_view path) {
  bool relay = false;
  // A single class with legs switches the whole file to the relay layout.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) relay = relay || ClassAt(cls).legs > 0;
  std::string text = kUtf8Bom;
  text += relay ? "Bib;Leg;Teamid;Cid;Fisno;Cat;Firstname;Surname;SName;Club;Clas;Cid_1;Chipno1_1;Chipno2_1;Cid_2;"
                  "Chipno1_2;Chipno2_2;Cid_3;Chipno1_3;Chipno2_3;Cid_4;Chipno1_4;Chipno2_4;Raid;Run\r\n"
                : "Bib;Cid;Fisno;Cat;Firstname;Surname;Sname;Club;Clas;StartTime_text;Raid;Run\r\n";
  int rows = 0, broken = 0;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    // The relay layout has no row form for individual classes, so they are left out.
    if (relay && ClassAt(cls).legs < 1) continue;
    for (uint16_t i : ClassOrder(cls)) {
      const Competitor& c = CompetitorAt(i);
      if (relay) {
        // Only the team record, leg 0, starts output; its runners are written by WriteHegoTeams
        // and would otherwise appear twice.
        if (c.leg == 0) rows += WriteHegoTeams(i, &text, &broken);
        continue;
      }
      text += Row(std::to_string(c.bib) + ";" + TrimmedField(c.licence.data(), 8) + ";" + TrimmedField(c.fisCode.data(), 10) +
                  ";" + HegoCategory(cls) + ";" + NameFields(c) + ";" + TrimmedField(c.club.data(), 36) + ";" +
                  ClassCode(cls) + ";" + PartnerStartTime(i));
      ++rows;
    }
  }
  // Stops here on failure, so no notices are logged and the status bar does not report rows for a
  // file that was not made.
  if (!Commit(owner, path, text)) return -1;
  // Two teams of one Teamid, or a team under a clash bib, would be taken by Hego as one
  // team or with a negative bib: the file holds them all, and the operator is told which
  // need a number of their own before it is sent.
  const std::string shared =
      relay ? LogTeamNumberNotices(TeamNumberNotices([](int cls) { return ClassAt(cls).legs > 0; })) : std::string();
  if (broken > 0 || !shared.empty()) {
    // The file is written, but not whole or not as Hego can take it: the status text
    // says so, not that all went well; a team short of a leg turns the relay lamp red.
    char status[80];
    if (broken > 0)
      snprintf(status, sizeof status, "Kokoonpanovirhe %d joukkueella (tikora.log), rivej\xe4 %d", broken, rows);
    else
      snprintf(status, sizeof status, "Tehty rivej\xe4 %d kpl", rows);
    SetStatusTextColoured(shared.empty() ? std::string(status) : shared + "; " + status, 4, 0,
                          platform::Rgb(255, 0, 0));
    // A negative relayLamp means there is no lamp to set. Shared team numbers alone leave the lamp
    // as it is.
    if (broken > 0 && AppState().relayLamp >= 0) SetLampState(AppState().relayLamp, kLampError);
    return rows;
  }
  Done(rows);
  return rows;
}

int ExportHegoData(platform::Hwnd owner) {
  std::string path = TransferFolder() + "*.csv";
  if (!AskFileName(owner, 1, "csv", "Mihin tehd\xe4\xe4n dataa HEGO:lle siirtoa varten", path,
                   "Excel csv-files|*.csv|"))
    return 0;
  return WriteHegoData(owner, path);
}

namespace {

// Empty text passes, so the caller tests for an empty bib separately.
bool AllDigits(const std::string& text) {
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// Tags are hexadecimal.
bool AllHexDigits(const std::string& text) {
  // The cast is needed because isxdigit is undefined for negative char values, which letters such
  // as ä can have. Empty text passes, so a line may leave a tag column blank.
  for (char ch : text)
    if (!isxdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

}  // namespace

int ReadHegoIdentifierFile(platform::Hwnd owner, std::string_view path) {
  std::string data;
  if (!platform::ReadWholeFile(platform::NativePath(path), &data)) {
    platform::MessageBox(owner, "Tiedosto puuttuu", path, platform::MB_OK);
    return -1;
  }
  // The byte order mark decides how every line is decoded, and reading starts after it so that it
  // does not end up in the first bib.
  const bool utf8 = data.compare(0, 3, kUtf8Bom) == 0;
  ImportReport report;
  int lines = 0, chosenClass = 0, lineNo = 0;
  bool asked = false;
  for (size_t at = utf8 ? 3 : 0; at < data.size();) {
    size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    std::string what;
    // Only the first 510 bytes of a line are decoded. The position still moves past the newline,
    // so the rest is dropped rather than read as another line.
    std::string line = DecodeImportLine(std::string_view(data).substr(at, std::min<size_t>(end - at, 510)), utf8, &what);
    at = end + 1;
    ++lineNo;
    while (!line.empty() && static_cast<unsigned char>(line.back()) < ' ') line.pop_back();
    // `lineNo` has already counted this line, so reports give its true place in the file; `lines`
    // counts only those long enough to hold data.
    if (line.size() < 2) continue;
    ++lines;
    if (!what.empty()) report.Mangle(lineNo, what, line);
    // Three columns are read: bib and two tags. Missing ones stay empty, and anything after the
    // third is ignored.
    std::vector<std::string> fields(3);
    size_t p = 0;
    for (std::string& f : fields) {
      while (p < line.size() && line[p] != ';' && (static_cast<unsigned char>(line[p]) >= ' ' || line[p] == '\t'))
        f += line[p++];
      if (p < line.size() && line[p] == ';') ++p;
      while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.pop_back();
      while (!f.empty() && (f[0] == ' ' || f[0] == '\t')) f.erase(0, 1);
    }
    // Only the first counted line can be a heading; it remains part of the returned count.
    if (lines == 1 && IsHeaderRow(fields, {0, 1, 2}, -1)) {
      report.SkipHeader(lineNo, line);
      continue;
    }
    // A bib that is no number would stand for every competitor without one, and a letter
    // in a tag would be stored as a 0 digit.
    if (fields[0].empty() || fields[0].size() > 5 || !AllDigits(fields[0]) || atoi(fields[0].c_str()) < 1) {
      report.Refuse(lineNo, "numero ei ole luku", line);
      continue;
    }
    if (!AllHexDigits(fields[1]) || !AllHexDigits(fields[2])) {
      report.Refuse(lineNo, "tunnisteessa muita merkkej\xe4 kuin numeroita", line);
      continue;
    }
    const int bib = atoi(fields[0].c_str());
    std::vector<int> found;
    // Each search resumes after the last hit, collecting every competitor with the bib. Once a
    // class has been chosen, only its members count, and a bib found solely in other classes is
    // refused below.
    for (int i = FindCompetitorByBib(bib, 0); i >= 0; i = FindCompetitorByBib(bib, i + 1))
      if (!chosenClass || CompetitorAt(i).classIndex == chosenClass) found.push_back(i);
    // The operator is asked once per file, at the first bib with several holders; the answer also
    // holds for the lines that follow.
    if (found.size() > 1 && !asked) {
      asked = true;
      chosenClass = SelectClass(owner, kNoHeader, CompetitorAt(found.back()).classIndex);
      if (chosenClass > 0)
        std::erase_if(found, [&](int i) { return CompetitorAt(i).classIndex != chosenClass; });
    }
    if (found.empty()) {
      report.Refuse(lineNo, "numeroa ei ole", line);
      continue;
    }
    TagId tags[2];
    bool fits = true;
    // Both tags are packed before any record is touched, so a second tag that is too long does not
    // leave a competitor half updated.
    for (int k = 0; k < 2; ++k)
      fits = fits && PackTagId(tags[k].data(), fields[static_cast<size_t>(k) + 1], 8) >= 0;
    if (!fits) {
      report.Refuse(lineNo, kTagTooLong, line);
      continue;
    }
    for (size_t k = 0; k < found.size(); ++k) {
      Competitor& c = CompetitorAt(found[k]);
      c.tag = tags[0];
      c.tag2 = tags[1];
      // Counts competitors, not lines: a bib held by two adds 2.
      ++report.changed;
      // The first holder is updated quietly; each further one is named in a message box, since one
      // line has then given several competitors the same tags.
      if (k >= 1) {
        char text[64];
        snprintf(text, sizeof text, "Nro %d, sarja ", c.bib);
        platform::MessageBox(owner, text + ClassCode(c.classIndex) + " " + TrimmedField(c.name.data(), 32),
                             "T\xe4m\xe4kin p\xe4ivitetty", platform::MB_OK);
      }
    }
  }
  report.lines = lines;
  report.Show(owner);
  return lines;
}

// Returns 0 when the file choice is cancelled, the same value as for a file without usable lines.
int ImportHegoIdentifiersCmd(platform::Hwnd owner) {
  std::string path = TransferFolder() + "*.txt";
  if (!AskFileName(owner, 0, "txt", "Hegon tunnistetiedosto", path, "Text Files|*.txt|")) return 0;
  return ReadHegoIdentifierFile(owner, path);
}

}  // namespace tikora
