// The ranking list as web pages: one page per list group and one per sex, a club
// classification text file and a page that scores the clubs by how high their athletes
// stand in the groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disciplines/ranking_points.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdMakeRankingWebPages = 40012;

// Age kinds of a list group code in the club classification.
enum RankingAgeKind : int { kAgeYouth = 0, kAgeElite = 1, kAgeAdult = 2 };

// The list groups of one run in the order met, with the athletes listed in each.
struct RankingGroupTable {
  std::vector<std::string> codes;  // 3 characters each, at most 20
  std::vector<int> counts;
};

// All pages of the ranking list of the current section; 0, or -1 when a page cannot be
// made.
int MakeRankingWebPages(platform::Hwnd window);

// The ranking of a club group on the open `page`, all groups one after the other: the
// first `topN` of each group and everyone of a club found in the list box `listId` of the
// dialog. The caller closes the page. 0, or -1 without a list to write.
int WriteClubGroupRankingHtml(int page, platform::Hwnd dialog, int listId, int topN);

// Opens the page of `groupCode` (closing `page` when it is open) with its head and the
// group's heading row; the new page's output, -1 when it cannot be made.
int OpenRankingHtmlPage(int page, std::string_view groupCode, const char* section);
void WriteRankingHtmlHead(int page, const char* section);
void WriteRankingHtmlEnd(int page, const char* section);
// The athlete's name row and, unless "peruslista" is set, the results row; the rows
// written.
int WriteRankingHtmlRow(int page, int rank, std::string_view valueText, const RankingRecord& record,
                        const char* section);
// The template with each part from '<' to '>' replaced by the next ';'-ended value.
std::string FillLinkTemplate(std::string_view linkTemplate, std::string_view values);
// The page file of a group from the "Tulokset" pattern.
std::string RankingPageName(std::string_view pattern, std::string_view groupCode);

// The fixed-width line of the club classification text file.
std::string FormatClubClassificationLine(std::string_view groupCode, int rank, const RankingRecord& record);
// 10, 6, 3 or 0 points of a rank among `athletes` of its group.
int GetRankPercentilePoints(std::string_view rankText, int athletes);
// The age kind of a group code, its place in the table in *index (-1 when not there).
int ClassifyAgeGroup(std::string_view code, const RankingGroupTable& groups, int* index);
// The club classification page from the text file; 0, -1 without the text file, -2
// when the page cannot be made.
int WriteClubClassification(platform::Hwnd dialog, const RankingGroupTable& groups, const char* section);
// The text file and the page of the club classification ("Seuraluokittelu").
std::string ClubClassificationPath(const char* key, const char* defaultName);

// Forgets the row styles and link templates read once per run.
void ResetRankingWebSettings();

}  // namespace tikora
