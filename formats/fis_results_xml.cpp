/*
 * Writes race or sprint results as an XML document. Both writers settle the race's gender, write
 * the header, the classified competitors and then the groups that are not, and commit the text
 * with CR LF line ends, returning the number of competitors written or -1. DocumentWriter carries
 * the growing text, the count and the gender warning through these steps. Values are escaped and
 * assembled in ANSI, then converted to UTF-8 exactly once as each finished piece joins the
 * document. Writing is not purely reading: a competitor's gender letter may be filled in or
 * normalised on the way.
 */
#include "formats/fis_results_xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/text_utils.h"
#include "formats/xml_output.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "results/placings.h"
#include "results/status_codes.h"
#include "starts/sprint_overall.h"

namespace tikora {

namespace {

// Starts with the UTF-8 byte order mark, so it has to be the very first text of the document and
// must not go through AnsiToUtf8. The element opened here is closed at the end of both writers.
constexpr const char* kFisDeclaration = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Fisresults>";

bool InResults(const Competitor& c) { return !(c.flags & kFlagOutOfResults) && c.totalTime > 0; }

// A class precision of 0 means the class has none of its own, and the clock's default applies.
TimePrecision PrecisionOf(const Competitor& c) {
  const uint8_t own = ClassAt(c.classIndex).precision;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

// Cuts blanks at both ends of a fixed-width field and stops at a zero byte, which need not be
// there. The unsigned cast matters: a letter above 127 could be negative as a plain char and be
// dropped as a blank.
std::string Trim(const char* field, int width) {
  int first = 0;
  while (first < width && static_cast<unsigned char>(field[first]) <= ' ' && field[first] != 0) ++first;
  int length = TrimmedLength(field + first, width - first);
  std::string text(field + first, static_cast<size_t>(length));
  if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

// Each character is replaced once, so "A&B" becomes "A&amp;B" with no second escaping. Quotes are
// left as they are, which suits element text but not an attribute value.
void Element(std::string* out, const char* name, const std::string& ansiValue) {
  std::string escaped;
  for (char ch : ansiValue) {
    switch (ch) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += ch;
    }
  }
  *out += "<";
  *out += name;
  *out += ">" + escaped + "</";
  *out += name;
  *out += ">";
}

// One element named by the field's key holding the formatter's text.
void FieldElement(std::string* out, int code, const Competitor& c, TimePrecision precision) {
  // The same code picks both the element's name and its text, so the two cannot drift apart.
  char text[kFieldTextSize];
  FormatFieldValue(code, text, c, c.classIndex, precision, 0, false);
  Element(out, FieldCatalogue(code).key, Trim(text, static_cast<int>(strlen(text))));
}

void NumberElement(std::string* out, int code, int number) {
  Element(out, FieldCatalogue(code).key, std::to_string(number));
}

std::string Info(std::string_view file, const char* key, const char* def) {
  return platform::ProfileGetString("RACEINFO", key, def, file);
}

void InfoElement(std::string* out, std::string_view file, const char* key, const char* def, const char* name) {
  std::string value = Info(file, key, def);
  // An empty value leaves the whole element out, so a key without a default is simply absent from
  // the document.
  if (value.empty()) return;
  Element(out, name, value);
  *out += "\n";
}

// Shows the operator the fragment written so far, which identifies the competitor; writing goes on
// afterwards.
void Check(platform::Hwnd owner, const std::string& soFar, const char* caption) {
  platform::MessageBox(owner, soFar, caption, platform::MB_OK);
}

// Filled by position in both writers, so the order of the first four members matters. The options
// are held by reference and must outlive the writer.
struct DocumentWriter {
  platform::Hwnd owner;
  const FisXmlOptions& options;
  char gender;
  std::string text;
  int written = 0;
  bool genderErrorShown = false;

  // A code that is empty or does not start with a number reads as 0 and fails the test when only
  // coded competitors are wanted.
  bool Wanted(int i) const { return !options.fisCodedOnly || FisCodeValue(i) > 0; }
  void Add(int i, const char* status, bool sprint, int rank, int level) {
    std::string element;
    // A gender that differs from the race's is told once per document.
    WriteFisCompetitor(i, &element, status, sprint, rank, level, gender, owner, !genderErrorShown);
    // Compared after the call, because WriteFisCompetitor may just have filled in or normalised
    // the gender.
    if (!genderErrorShown && CompetitorAt(i).gender != gender) genderErrorShown = true;
    text += AnsiToUtf8(element);
    ++written;
  }
  // The groups that are not classified, each with rank 0.
  void NotClassified(std::span<const uint16_t> order, std::initializer_list<const char*> statuses) {
    if (options.dropNotClassified) return;
    text += "\n<CC_notclassified>";
    // One pass over the order for each status, so the groups come out in the caller's sequence and
    // keep the given order within each group.
    for (const char* status : statuses) {
      // A status other than the first three falls through to the last mask, which takes those with
      // a doctor's note together with those who did not start.
      const uint32_t mask = !strcmp(status, "CSP")   ? kFlagStatusCsp
                            : !strcmp(status, "DSQ") ? kFlagDisqualified
                            : !strcmp(status, "DNF") ? kFlagDidNotFinish
                                                     : (kFlagDidNotStart | kFlagDoctorsNote);
      for (uint16_t i : order)
        if ((CompetitorAt(i).flags & mask) && Wanted(i)) Add(i, status, false, 0, 0);
    }
    text += "\n</CC_notclassified>";
  }
};

}  // namespace

long FisCodeValue(int competitor) {
  // One byte longer than the ten copied and zeroed, so strtol always finds an end even when the
  // field is full.
  char code[11] = {};
  memcpy(code, CompetitorAt(competitor).fisCode.data(), 10);
  return strtol(code, nullptr, 10);
}

// Two letters lead to 'M' and four to 'L'; 0 tells the caller that the letter decides nothing.
char FisGender(char letter) {
  switch (letter) {
    case 'H': case 'M': return 'M';
    case 'D': case 'N': case 'L': case 'W': return 'L';
    default: return 0;
  }
}

// Only the first character of the class code counts: a code starting with 'N' gives 'L'.
char RaceGenderOf(int cls) { return FisGender(ClassAt(cls).code[0]); }

char AskRaceGender(platform::Hwnd owner, int cls) {
  const std::string code(ClassAt(cls).code.data(), ClassAt(cls).code.size());
  // For an all-blank code find_last_not_of gives npos, and npos + 1 wraps to 0, so the quoted code
  // is empty. The literal is split after \xe4 because the following 'e' is itself a hex digit and
  // would be read into the escape.
  const std::string text = "Sarjan tunnuksesta " + code.substr(0, code.find_last_not_of(' ') + 1) +
                           " ei n\xe4" "e sukupuolta.\nKirjoitetaanko miehet (Kyll\xe4 = M) vai naiset (Ei = L)?";
  return platform::MessageBox(owner, text, "Gender", platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES
             ? 'M'
             : 'L';
}

char DocumentGender(platform::Hwnd owner, int cls) {
  const char gender = RaceGenderOf(cls);
  return gender ? gender : AskRaceGender(owner, cls);
}

// Tests from the last stage down, so the furthest one reached decides: {5, 7, -1, 12} gives 4
// although stage[2] is unused. A negative entry means the stage was not reached.
int SprintLevel(const FisSprintRow& row) {
  if (row.stage[3] >= 0) return 4;
  if (row.stage[2] >= 0) return 3;
  if (row.stage[1] >= 0) return 2;
  if (row.stage[0] >= 0) return 1;
  return 0;
}

const char* SprintLevelText(int level) {
  switch (level) {
    case 1: return "Quarterfinal";
    case 2: return "Semifinal";
    case 3: return "smallFinal";
    case 4: return "Final";
    default: return "Qualification";
  }
}

void WriteFisRaceHeader(std::string* utf8Out, std::string_view infoFile, const char* sector, char gender,
                        platform::Hwnd owner) {
  std::string ansi;
  std::string* out = &ansi;
  char head[64];
  // A zero gender is written as a blank: a zero byte from %c would end the string there and lose
  // the rest of the tag.
  snprintf(head, sizeof head, "<Raceheader Sector=\"%s\" Gender=\"%c\">", sector, gender ? gender : ' ');
  *out += head;
  InfoElement(out, infoFile, "SEASON", "", "Season");
  InfoElement(out, infoFile, "CODEX", "", "Codex");
  InfoElement(out, infoFile, "NATION", "FIN", "Nation");
  InfoElement(out, infoFile, "DISCIPLINE", "", "Discipline");
  InfoElement(out, infoFile, "CATECORY", "", "Category");
  InfoElement(out, infoFile, "TYPE", "Official", "Type");
  *out += "<Racedate>";
  // The date parts are written even when empty, unlike the InfoElement values above.
  Element(out, "Day", Info(infoFile, "DAY", ""));
  *out += "\n";
  Element(out, "Month", Info(infoFile, "MONTH", ""));
  *out += "\n";
  Element(out, "Year", Info(infoFile, "Year", ""));
  *out += "</Racedate>\n";
  const std::string place = Info(infoFile, "PLACE", "");
  // A missing place is only warned about; the header is completed without that element.
  if (place.empty()) {
    platform::MessageBox(owner, "Place must be, now missing", "Warning", platform::MB_OK);
  } else {
    Element(out, "Place", place);
    *out += "\n";
  }
  *out += "</Raceheader>";
  *utf8Out += AnsiToUtf8(ansi);
}

void WriteFisRaceInfo(std::string* utf8Out, std::string_view infoFile) {
  std::string ansi;
  std::string* out = &ansi;
  *out += "<CC_raceinfo>\n";
  InfoElement(out, infoFile, "FISlist", "", "Usedfislist");
  // Both penalties and the F-value are the ones Calculate in the points dialog stores. The applied
  // penalty is stored there only when the operator keeps the earlier value.
  InfoElement(out, infoFile, "APPPENALTY", "", "Appliedpenalty");
  InfoElement(out, infoFile, "CALCPENALTY", "", "Calculatedpenalty");
  InfoElement(out, infoFile, "FVALUE", "", "Fvalue");
  *out += "<Softwarename>Tikora</Softwarename>\n</CC_raceinfo>\n";
  *utf8Out += AnsiToUtf8(ansi);
}

int WriteFisCompetitor(int competitor, std::string* out, const char* status, bool sprintMode, int rank, int level,
                       char raceGender, platform::Hwnd owner, bool checkGender) {
  // Not const: the gender changes below go into the competitor's own record and remain after the
  // document is written.
  Competitor& c = CompetitorAt(competitor);
  const TimePrecision precision = PrecisionOf(c);
  // "RAL" is not among these, so it gets the not-ranked tag even though the callers place it in
  // the classified part.
  const bool ranked = !strncmp(status, "QLF", 3) || !strncmp(status, "LPD", 3);
  const char* tag = ranked ? "CC_ranked" : "CC_notranked";
  // Marks where this competitor begins, both for the fragments shown in messages and for the
  // returned length.
  const size_t start = out->size();
  *out += std::string("\n<") + tag + " Status=\"" + status + "\">";
  NumberElement(out, kFieldRank, rank);
  FieldElement(out, kFieldBib, c, precision);
  *out += "<Competitor>";
  FieldElement(out, 12, c, precision);
  // The first word of the name is the last name, the rest the first names.
  const std::string name = Trim(c.name.data(), static_cast<int>(c.name.size()));
  std::vector<std::string> words;
  // Consecutive spaces yield no empty words, because a word is kept only when its end lies beyond
  // its start. At most nine words are taken.
  for (size_t at = 0; at < name.size() && words.size() < 9;) {
    size_t end = name.find(' ', at);
    if (end == std::string::npos) end = name.size();
    if (end > at) words.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  Element(out, FieldCatalogue(kFieldLastname).key, words.empty() ? "" : words[0]);
  if (words.size() > 1) {
    std::string first;
    for (size_t k = 1; k < words.size(); ++k) first += (k > 1 ? " " : "") + words[k];
    Element(out, FieldCatalogue(kFieldFirstname).key, first);
  }
  // A blank gender takes the race's, and a known letter is then turned into 'M' or 'L'. Only after
  // both steps does the comparison with the race's gender make sense.
  if (static_cast<unsigned char>(c.gender) <= ' ') c.gender = raceGender;
  if (const char fis = FisGender(c.gender)) c.gender = fis;
  Element(out, FieldCatalogue(kFieldGender).key, std::string(1, c.gender));
  if (c.gender != raceGender && checkGender) Check(owner, out->substr(start), "Gender error");
  // A nation shorter than three characters is reported and its element left out; a missing birth
  // year is handled the same way.
  if (Trim(c.nation.data(), 6).size() >= 3)
    FieldElement(out, kFieldNation, c, precision);
  else
    Check(owner, out->substr(start), "CountryCode error");
  if (c.yearOfBirth >= 1)
    FieldElement(out, 14, c, precision);
  else
    Check(owner, out->substr(start), "Birthyear error");
  // A club of three characters or fewer is left out without a message.
  if (Trim(c.club.data(), 36).size() > 3) FieldElement(out, 'f', c, precision);
  *out += "</Competitor>";
  if (InResults(c)) {
    *out += "<CC_result>";
    if (sprintMode) {
      Element(out, "Level", SprintLevelText(level));
    } else {
      FieldElement(out, kFieldTotalTime, c, precision);
      FieldElement(out, 13, c, precision);
    }
    *out += "</CC_result>";
  }
  *out += std::string("</") + tag + ">";
  return static_cast<int>(out->size() - start);
}

int WriteFisRaceResultsXml(platform::Hwnd owner, std::span<const uint16_t> order, std::string_view path,
                           std::string_view infoFile, const FisXmlOptions& options) {
  // The first competitor's class speaks for the whole document. An empty order gives a blank
  // gender without asking the operator.
  const char gender = order.empty() ? ' ' : DocumentGender(owner, CompetitorAt(order[0]).classIndex);
  DocumentWriter doc{owner, options, gender, kFisDeclaration};
  WriteFisRaceHeader(&doc.text, infoFile, "CC", gender, owner);
  doc.text += "\n<CC_race>";
  WriteFisRaceInfo(&doc.text, infoFile);
  doc.text += "\n<CC_classified>";
  // Equal results share a rank, and the next one skips (1, 2, 2, 4).
  int rank = 0, position = 0;
  // No time in results can equal -1, so the first competitor written always sets the rank.
  TimeValue previous = -1;
  for (uint16_t i : order) {
    const Competitor& c = CompetitorAt(i);
    // Those left out do not use up a position: if the second of three has no FIS code and only
    // coded ones are wanted, the third gets rank 2.
    if (!InResults(c) || (c.flags & (kFlagLapped | kFlagStatusRal)) || !doc.Wanted(i)) continue;
    ++position;
    if (c.totalTime != previous) rank = position;
    previous = c.totalTime;
    doc.Add(i, "QLF", false, rank, 0);
  }
  // The flag alone decides here, without a test for a result time. All lapped competitors come
  // before all "RAL" ones.
  for (uint32_t flag : {kFlagLapped, kFlagStatusRal})
    for (uint16_t i : order)
      if ((CompetitorAt(i).flags & flag) && doc.Wanted(i)) doc.Add(i, flag == kFlagLapped ? "LPD" : "RAL", false, ++rank, 0);
  doc.text += "\n</CC_classified>";
  doc.NotClassified(order, {"CSP", "DSQ", "DNF", "DNS"});
  doc.text += "\n</CC_race>\n</Fisresults>";
  return CommitOutputFile(owner, path, WithCrLf(doc.text)) ? doc.written : -1;
}

std::vector<FisSprintRow> FisSprintRows(int cls, std::string_view letters, int advancing) {
  std::vector<SprintOverallRow> ranked;
  StageCounts counts{};
  RankSprintOverall(cls, letters, advancing, &ranked, &counts);
  // Without a final the ranking lets the heats stand in for final A; those runners
  // reached the heats, not a final.
  const bool finalsRun = counts[3] + counts[4] > 0;
  std::vector<FisSprintRow> rows;
  for (const SprintOverallRow& r : ranked) {
    FisSprintRow row;
    row.qualifier = r[10];
    for (int stage = 1; stage < kSprintStages; ++stage) {
      // The skipped stages keep the row's initial values, so SprintLevel sees only what the first
      // two stages hold.
      if (!finalsRun && stage >= 3) continue;
      // Stage 1 is read from r[11] into stage[0], stage 2 from r[12] into stage[1], and so on.
      row.stage[static_cast<size_t>(stage - 1)] = r[static_cast<size_t>(stage + 10)];
    }
    rows.push_back(row);
  }
  return rows;
}

int WriteFisSprintResultsXml(platform::Hwnd owner, int cls, std::string_view letters, std::string_view path,
                             int advancing, std::string_view infoFile, const FisXmlOptions& options) {
  const std::vector<FisSprintRow> rows = FisSprintRows(cls, letters, advancing);
  return WriteFisSprintRowsXml(owner, cls, rows, path, infoFile, options);
}

int WriteFisSprintRowsXml(platform::Hwnd owner, int cls, std::span<const FisSprintRow> rows,
                          std::string_view path, std::string_view infoFile, const FisXmlOptions& options) {
  // The same result as a failed write, but here no file has been attempted.
  if (rows.empty()) return -1;
  const char gender = DocumentGender(owner, CompetitorAt(rows[0].qualifier).classIndex);
  DocumentWriter doc{owner, options, gender, kFisDeclaration};
  WriteFisRaceHeader(&doc.text, infoFile, "CC", gender, owner);
  doc.text += "\n<CC_race>\n<CC_raceinfo></CC_raceinfo>\n<CC_classified>";
  int rank = 0;
  // Ranks simply count the rows written, so the sequence of the rows is the final placing and no
  // two competitors share a rank.
  for (const FisSprintRow& row : rows) {
    const int i = row.qualifier;
    if (i < 0 || !InResults(CompetitorAt(i)) || !doc.Wanted(i)) continue;
    doc.Add(i, "QLF", true, ++rank, SprintLevel(row));
  }
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  const int n = CollectClassOrder(cls, order, 7, 17);
  order.resize(static_cast<size_t>(n));
  // Adds the rest of the class, at level 0, after those in the rows. With 30 rows, competitors
  // ranked 1 to 30 are taken as already handled and the running rank continues from the last one
  // written.
  for (uint16_t i : order) {
    const Competitor& c = CompetitorAt(i);
    if (c.rank <= static_cast<int>(rows.size()) || !InResults(c) || (c.flags & (kFlagLapped | kFlagStatusRal)) ||
        !doc.Wanted(i))
      continue;
    doc.Add(i, "QLF", true, ++rank, 0);
  }
  // Unlike the race document, these get rank 0 here rather than continuing the count.
  for (uint32_t flag : {kFlagLapped, kFlagStatusRal})
    for (uint16_t i : order)
      if ((CompetitorAt(i).flags & flag) && doc.Wanted(i)) doc.Add(i, flag == kFlagLapped ? "LPD" : "RAL", false, 0, 0);
  doc.text += "\n</CC_classified>";
  doc.NotClassified(order, {"CSP", "DNS", "DSQ", "DNF"});
  doc.text += "\n</CC_race>\n</Fisresults>";
  return CommitOutputFile(owner, path, WithCrLf(doc.text)) ? doc.written : -1;
}

}  // namespace tikora
