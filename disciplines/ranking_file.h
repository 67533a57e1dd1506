// The season's ranking file: merged from the ".rnk" row files of competitions (with a
// backup, and replaced only when the new file is whole), and the lists made from it:
// the printed ranking lists by group and the averages file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "disciplines/ranking_points.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kRankingSortRecord = 511;
inline constexpr int kCmdUpdateRankingFile = 40005;
inline constexpr int kCmdPrintRankingLists = 40007;
inline constexpr int kCmdWriteRankingAverages = 40050;

// A line of a ranking text file (at most 512 characters kept), its end and trailing
// controls cut; false at the end of the file.
bool ReadRankingTextLine(FILE* f, std::string* line);
// The text into the external sort as one record of `length` bytes, NUL-padded; false when
// the sort refuses it. SortRecordText reads such a record back.
bool PutSortText(std::string_view text, size_t length);
std::string SortRecordText(const uint8_t* record, size_t length);

// Factors of the list value by the number of missing results: [0] = 1.0, [k] "Puuttuu_k".
using RankingFactors = std::array<double, 6>;
RankingFactors LoadRankingFactors(const char* section, bool penalise = true);

// 1 the event was there (points replaced), 24 a full record not improved, else the
// filled slots; -100 a row without "<event/points" last, minus the fields below 4.
int MergeRnkRowIntoRecord(std::string_view row, RankingRecord* record, bool isNew);
// The ranking-file line of the record (results sorted by points); the slots written,
// -1 for licence 0.
int FormatRankingRecord(std::string* line, RankingRecord* record);
// The sort record "GRP;%7.2f;line": its length; -1 (base list, not above base), -2 no result.
int ComputeRankingValue(std::string* out, RankingRecord* record, const RankingFactors& factors, double base,
                        bool baseList);
int ComputeAverageValue(std::string* out, RankingRecord* record, int n, const RankingFactors& factors);
// 3 with the lead code of the group's list group in `lead`, 0 when in none.
int ParseRankingClassCodes(std::string* lead, std::string_view groupCode, const char* section);
std::string FormatRankingAverageRow(const RankingRecord& record);

// The sorted records of the list (by group with keyLength 3, by sex letter with 1); -1
// without the file. Read them with NextRankingListRecord.
int BuildRankingList(platform::Hwnd dialog, const char* section, int keyLength, bool showStatus);
int BuildAverageList(platform::Hwnd dialog, const char* section, bool showStatus);
// The next sorted record; empty at the end.
std::string NextRankingListRecord();

int UpdateRankingFile(platform::Hwnd window);
int PrintRankingLists(platform::Hwnd window);
int WriteRankingAverages(platform::Hwnd window);

}  // namespace tikora
