// What the event data calls of the rooms built on top of it (results, disciplines,
// devices, the network, the time capture). Each room fills its hooks when it is
// installed at start-up; before that a hook does the least that keeps the data sound
// (as noted). Tests may put a stand-in in a hook's place; Reset() returns to what the
// rooms installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace tikora {

enum LampState : int { kLampFree = -1, kLampIdle = 0, kLampError = 1, kLampData = 2, kLampQuiet = 3 };

struct ServiceHooks {
  // Placings of the competitor's class; returns the number placed (none: 0).
  std::function<int(int competitor)> computeClassPlacings;
  // The placing a competitor would have now (none: 0).
  std::function<int(int competitor)> competitorPlacing;
  // Shooting penalty time of a competitor in hundredths (none: the stored penalty).
  std::function<int32_t(const Competitor&)> penaltyTimeTotal;
  // Members of a class, with the ones out of the results and the ones still without a
  // result (an auxiliary class counts its members).
  std::function<int(int cls, int* out, int* missing)> countClassCompetitors;
  // A line of the timing history window, when it is open (517 start, 518 finish).
  std::function<void(int competitor, int kind)> addHistoryLine;
  // A status lamp state (1 red); default: none shown.
  std::function<void(int slot, int state)> setLampState;
  // Drops the competitor's section of the comments file.
  std::function<void(int competitor)> removeCommentSection;
  // Status-bar report of Sarjatarkistus: the number of class errors found.
  std::function<void(int errors)> showClassErrors;
  // The competition file was opened or saved under the path: the network keeps the
  // blocks received since the last save beside it and applies them again at the open.
  std::function<void(std::string_view path)> competitionOpened;
  std::function<void(std::string_view path)> competitionSaved;
  // An event record of split points ('B', 'C', 'R', 'V') of the ".VAJ" file applied to
  // the tables; false when it did not apply.
  std::function<bool(std::string_view record)> applySplitPointRecord;
  // Moose-skiing total points of a competitor by the class's points method.
  std::function<double(int competitor, int method)> mooseTotalPoints;
  // A competitor's result was computed anew (the scoreboard's ring takes it).
  std::function<void(int competitor)> resultComputed;
  // Relay team tags passed on at a leg's finish: the number of legs ahead whose member
  // takes the finisher's tags; 0 when tags stay with their leg.
  std::function<int()> teamTagsNextLeg;
  // Field texts of the catalogue: the correct estimate of a moose-skiing control (which
  // 0 or 1), the status code of a result, a competitor's and a team's penalty details.
  std::function<int(int control, int which)> correctEstimate;
  std::function<int(char* out, const Competitor&)> statusCodeText;
  std::function<void(const Competitor&, std::string* text)> penaltyDetails;
  std::function<void(const Competitor& team, std::string* text)> teamPenaltyDetails;

  void Reset();
};

ServiceHooks& Services();
// What the rooms installed; Services().Reset() returns to it.
ServiceHooks& InstalledServices();

inline constexpr int kHistoryStart = 517;
inline constexpr int kHistoryFinish = 518;

// A file kept beside the competition file under its own extension (".klo", ".ESR",
// ".EMT"), read after the competition and written after it, in the order of `order`.
struct CompanionReport {
  int refused = 0;         // lines refused
  int firstRefused = 0;    // the first of them (1-based)
  bool unusable = false;   // the file as a whole was refused
};
struct CompanionFile {
  std::string extension;
  int order = 0;
  // Reads the file beside `competitionPath` into the tables; what it refused.
  std::function<CompanionReport(std::string_view competitionPath)> read;
  // Writes it; below -1 when it could not be written (the old one stays).
  std::function<int(std::string_view competitionPath)> write;
};
void AddCompanionFile(CompanionFile file);
// A companion whose reader counts the lines it refused (how many, the first of them).
void AddCompanionFile(std::string extension, int order,
                      std::function<int(std::string_view competitionPath, int* refused, int* firstRefused)> read,
                      std::function<int(std::string_view competitionPath)> write);
const std::vector<CompanionFile>& CompanionFiles();

// What the rooms above keep of a competition, cleared with its competitors (the time
// list's links, auxiliary memberships, cards read, the scoreboard's ring, the class
// choice and the window title). Called before the competitor records go.
void AddCompetitionClearing(std::function<void()> clear);
void ClearRoomsOfCompetition();

}  // namespace tikora
