/*
 * Builds two XML texts in memory, the whole race by class and the entries by club, and hands each
 * to CommitFile only when it is complete. The records come from BuildClassXml, BuildCompetitorXml
 * and FormatSplitPointXml as ANSI text and are turned into UTF-8 as they are appended. The two
 * commands ask for a path, run a writer and pass its negative result on as failure; a cancelled
 * choice returns 0.
 */
#include "formats/race_xml.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "core/event_data.h"
#include "core/flat_xml.h"
#include "core/point_nodes.h"
#include "core/split_point_file.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "core/team_number_notice.h"
#include "formats/xml_output.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "results/club_names.h"
#include "results/placings.h"

namespace tikora {

namespace {

// The first three bytes are the UTF-8 byte order mark. The lines end in a bare line feed, so each
// writer sends this through WithCrLf.
constexpr const char* kDeclaration = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
constexpr int kRecordBuffer = 9000;

bool CommitFile(platform::Hwnd owner, std::string_view path, const std::string& text) {
  return CommitOutputFile(owner, path, text);
}

// When the records carry a team's bib or number: the relay teams the reader would take as
// one team, or with a negative bib, logged, one line each for the operator's box.
std::string TeamNumberNoticeText() {
  // Without field 'a' or 'k' the text is empty, so a caller can append it unconditionally.
  // Otherwise each line starts with a line feed, ready to follow other text.
  if (!XmlFields().fields.test('a') && !XmlFields().fields.test('k')) return {};
  const std::vector<std::string> lines = TeamNumberNotices();
  LogTeamNumberNotices(lines);
  std::string text;
  for (const std::string& line : lines) text += "\n" + line;
  return text;
}

int ChooseXmlFile(platform::Hwnd owner, std::string* path) {
  *path = TransferFolder() + "*.xml";
  return AskFileName(owner, 1, "xml", "Minne siirret\xe4\xe4n", *path, "XML Files|*.xml|");
}

}  // namespace

std::string TransferFolder() {
  std::string folder = platform::ProfileGetString("Excel", "Kansio", WorkFolder(), IniPath());
  // An entry that is present but empty also falls back to the working folder.
  if (folder.empty()) folder = WorkFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
  return folder;
}

int WriteRaceXmlFile(platform::Hwnd owner, std::string_view path) {
  std::string text = kDeclaration;
  text += "\n<race>";
  int longest = 0;
  // The length is taken after the conversion, so a letter such as \xe4 counts as two bytes. Empty
  // records leave no blank line.
  auto record = [&](const std::string& r) {
    if (r.empty()) return;
    const std::string utf8 = AnsiToUtf8(r);
    longest = std::max(longest, static_cast<int>(utf8.size()));
    text += "\n" + utf8;
  };
  std::array<float, 64> points{};
  // Class 0 is included, so competitors whose classIndex is 0 are exported too; it gets no split
  // points.
  for (int cls = 0; cls <= Event().ClassCount(); ++cls) {
    text += "\n<OneClass>";
    std::string r;
    BuildClassXml(cls, &r, XmlFields().fields, kRecordBuffer);
    if (!r.empty()) {
      const std::string utf8 = AnsiToUtf8(r);
      longest = std::max(longest, static_cast<int>(utf8.size()));
      text += utf8;
    }
    // The count bounds the reads of `points`, which is filled anew for each class and has room for
    // 64 distances.
    const int splits = cls > 0 ? GetClassPointDistances(cls, std::span<float, 64>(points), 0) : 0;
    auto intermediates = [&](int competitor) {
      if (splits < 1) return;
      text += "\n<intermediates>";
      for (int k = 0; k < splits; ++k) record(FormatSplitPointXml(cls, competitor, points[static_cast<size_t>(k)]));
      text += "\n</intermediates>";
    };
    // With -1 in place of a competitor the block belongs to the class itself and comes before its
    // competitors.
    intermediates(-1);
    text += "\n<competitors>";
    // The whole table is scanned for every class, so competitors stand in table order within their
    // class.
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      if (CompetitorAt(i).classIndex != cls) continue;
      r.clear();
      BuildCompetitorXml(i, &r, XmlFields().fields);
      record(r);
      // The split block is a sibling that follows the competitor's element, not a child of it.
      intermediates(i);
    }
    text += "\n</competitors>\n</OneClass>";
  }
  text += "\n</race>";
  // An export, not a save: the competition's changed marks and counter stay as they were.
  if (!CommitFile(owner, path, WithCrLf(text))) return -1;
  return longest;
}

void WriteEntriesXmlClub(std::string* out, std::string_view club) {
  std::string name(club);
  // Only this copy is cleaned for the name element; the search below gets `club` as it was passed
  // in.
  BlankControls(name.data(), static_cast<int>(name.size()));
  name.resize(static_cast<size_t>(TrimmedLength(name.data(), static_cast<int>(name.size()))));
  *out += "<club><name>" + XmlText(name) + "</name>\r\n";
  std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 2);
  const int n = ListClubCompetitors(members, club, kClubSortNameParts);
  for (int k = 0; k < n; ++k) {
    std::string r;
    BuildCompetitorXml(members[static_cast<size_t>(k)], &r, XmlFields().fields);
    *out += AnsiToUtf8(r) + "\r\n";
  }
  *out += "</club>\r\n";
}

int WriteEntriesXmlFile(platform::Hwnd owner, std::string_view path) {
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 2);
  // Each entry is the index of one competitor who stands for a club; the loop below reads the
  // club's name from that record.
  const int n = ListDistinctClubs(clubs);
  if (n < 1) {
    // The file is grouped by club: with none there is nothing to write, and that is said.
    platform::MessageBox(owner, "Kilpailijoilla ei ole seuroja: ilmoittautumistiedostoa ei tehty.",
                         "Lis\xe4tietoa", platform::MB_OK);
    return -1;
  }
  SortOrder(clubs, n, CompareClub);
  // Only the declaration needs the conversion, as the tags added below already end in CR LF.
  std::string text = WithCrLf(kDeclaration);
  text += "\r\n<race>\r\n";
  for (int k = 0; k < n; ++k) {
    const Competitor& c = CompetitorAt(clubs[static_cast<size_t>(k)]);
    WriteEntriesXmlClub(&text, std::string_view(c.club.data(), c.club.size()));
  }
  text += "\r\n</race>";
  return CommitFile(owner, path, text) ? 0 : -1;
}

int CmdWriteRaceXml(platform::Hwnd owner) {
  std::string path;
  if (!ChooseXmlFile(owner, &path)) return 0;
  const int longest = WriteRaceXmlFile(owner, path);
  if (longest < 0) return longest;
  char text[64];
  // A successful write returns the longest record's length, so the same number serves as result
  // and message.
  snprintf(text, sizeof text, "Pisin tietue %d tavua", longest);
  platform::MessageBox(owner, text + TeamNumberNoticeText(), "Lis\xe4tietoa", platform::MB_OK);
  return longest;
}

int CmdWriteEntriesXml(platform::Hwnd owner) {
  std::string path;
  if (!ChooseXmlFile(owner, &path)) return 0;
  const int written = WriteEntriesXmlFile(owner, path);
  if (written < 0) return written;
  // The file is written; it ends silently unless it carries teams the reader cannot tell apart.
  if (const std::string notice = TeamNumberNoticeText(); !notice.empty())
    platform::MessageBox(owner, notice.substr(1), "Lis\xe4tietoa", platform::MB_OK);
  return written;
}

}  // namespace tikora
