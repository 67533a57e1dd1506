/*
 * Finds relay teams that cannot be told apart by team number, or that stand under a negative bib,
 * and words a notice for the operator about each case. Team records are first grouped by number;
 * groups of two or more give one line each, and lone teams with a negative bib follow. The second
 * function takes those lines, logs them and shortens them for a status field.
 */
#include "core/team_number_notice.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/event_data.h"
#include "core/field_text.h"
#include "core/log.h"
#include "core/text_utils.h"

namespace tikora {

namespace {

std::string NoticeClassCode(int cls) { return TrimmedField(ClassAt(cls).code.data(), 6); }

// The team's name, and its bib when it stands under a clash bib.
std::string NoticeTeamName(const Competitor& t) {
  std::string name = TrimmedField(t.name.data(), 32);
  if (t.bib < 0) name += " (" + std::to_string(t.bib) + ")";
  return name;
}

}  // namespace

std::vector<std::string> TeamNumberNotices(const std::function<bool(int cls)>& written) {
  EventData& e = Event();
  std::map<int, std::vector<int>> byNumber;  // team number -> team records, table order
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // Leg 0 is the team's own record, so a team is counted once and not once per leg. The class
    // index is checked here, before ClassAt uses it below.
    if (c.leg != 0 || TeamNumber(c) == 0 || c.classIndex < 1 || c.classIndex > e.ClassCount()) continue;
    if (ClassAt(c.classIndex).legs < 1 || (written && !written(c.classIndex))) continue;
    byNumber[TeamNumber(c)].push_back(i);
  }
  std::vector<std::string> lines;
  std::vector<int> clashAlone;
  for (const auto& [number, teams] : byNumber) {
    if (teams.size() < 2) {
      // A clash team that shares its number gets no line of its own, since the shared notice
      // already shows its bib.
      if (CompetitorAt(teams[0]).bib < 0) clashAlone.push_back(teams[0]);
      continue;
    }
    std::vector<std::string> classes;
    std::string names;
    for (int t : teams) {
      const std::string code = NoticeClassCode(CompetitorAt(t).classIndex);
      // Each class code is named once: teams of V21, V21 and D21 give "V21, D21".
      if (std::find(classes.begin(), classes.end(), code) == classes.end()) classes.push_back(code);
      names += (names.empty() ? "" : ", ") + NoticeTeamName(CompetitorAt(t));
    }
    std::string classText;
    for (const std::string& code : classes) classText += (classText.empty() ? "" : ", ") + code;
    lines.push_back("Joukkueilla sama joukkuetunniste " + std::to_string(number) + " (" + classText + "): " + names +
                    "; anna toiselle uusi numero (Viestijoukkueen muutokset: Uusi nro), niin se saa oman joukkuetunnisteen");
  }
  // The map yielded these in order of team number; sorting the indexes restores table order.
  std::sort(clashAlone.begin(), clashAlone.end());
  for (int t : clashAlone) {
    const Competitor& c = CompetitorAt(t);
    lines.push_back("Joukkue " + TrimmedField(c.name.data(), 32) + " (" + NoticeClassCode(c.classIndex) +
                    ") numerolla " + std::to_string(c.bib) + "; anna joukkueelle oma numero");
  }
  return lines;
}

std::string LogTeamNumberNotices(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  AppendLogLines("Joukkuenumero", lines);
  std::string text = lines.front();
  // Three lines give the first one followed by " (+2)".
  if (lines.size() > 1) text += " (+" + std::to_string(lines.size() - 1) + ")";
  return text + " (tikora.log)";
}

}  // namespace tikora
