/*
 * Holds the replaceable callbacks and the two registration lists through which the event data
 * reaches the rooms above it. The callbacks exist twice: InstalledServices() is the reference
 * table, and Services() the working copy that Reset() restores from it. All of it lives in
 * function-local statics built on first use, so registering does not depend on the order in which
 * source files are initialised.
 */
#include "core/service_hooks.h"

#include <algorithm>
#include <cstring>

#include "core/event_data.h"
#include "core/found_changes.h"

namespace tikora {

ServiceHooks& InstalledServices() {
  // Each hook gets a callable default, because calling an empty std::function throws.
  static ServiceHooks hooks = [] {
    ServiceHooks h;
    h.computeClassPlacings = [](int) { return 0; };
    h.competitorPlacing = [](int) { return 0; };
    h.penaltyTimeTotal = [](const Competitor& c) { return c.penalty; };
    h.countClassCompetitors = [](int, int* out, int* missing) {
      if (out) *out = 0;
      if (missing) *missing = 0;
      return 0;
    };
    h.addHistoryLine = [](int, int) {};
    h.setLampState = [](int, int) {};
    h.removeCommentSection = [](int) {};
    h.showClassErrors = [](int) {};
    h.competitionOpened = [](std::string_view) {};
    h.competitionSaved = [](std::string_view) {};
    h.applySplitPointRecord = [](std::string_view) { return false; };
    h.mooseTotalPoints = [](int competitor, int) { return static_cast<double>(CompetitorAt(competitor).points); };
    h.resultComputed = [](int) {};
    h.teamTagsNextLeg = [] { return 0; };
    h.correctEstimate = [](int, int) { return 0; };
    h.statusCodeText = [](char* out, const Competitor&) {
      out[0] = 0;
      return 0;
    };
    h.penaltyDetails = [](const Competitor&, std::string*) {};
    h.teamPenaltyDetails = [](const Competitor&, std::string*) {};
    return h;
  }();
  return hooks;
}

void ServiceHooks::Reset() {
  if (this != &InstalledServices()) *this = InstalledServices();
}

ServiceHooks& Services() {
  // Copied once, at the first call: a hook put into InstalledServices() later shows here only
  // after Reset().
  static ServiceHooks hooks = InstalledServices();
  return hooks;
}

namespace {

std::vector<CompanionFile>& Companions() {
  static std::vector<CompanionFile> files;
  return files;
}

std::vector<std::function<void()>>& Clearings() {
  static std::vector<std::function<void()>> clearings;
  return clearings;
}

}  // namespace

// A second file with the same extension replaces the first. The stable sort keeps equal orders as
// they were added: orders 2, 1, 2 become 1, then both 2s in turn.
void AddCompanionFile(CompanionFile file) {
  auto& files = Companions();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const CompanionFile& f) { return f.extension == file.extension; }),
              files.end());
  files.push_back(std::move(file));
  std::stable_sort(files.begin(), files.end(),
                   [](const CompanionFile& a, const CompanionFile& b) { return a.order < b.order; });
}

void AddCompanionFile(std::string extension, int order,
                      std::function<int(std::string_view, int*, int*)> read,
                      std::function<int(std::string_view)> write) {
  CompanionFile file;
  file.extension = std::move(extension);
  file.order = order;
  file.read = [read = std::move(read)](std::string_view path) {
    CompanionReport report;
    // The reader's return value is dropped, and `unusable` stays false for files added this way.
    read(path, &report.refused, &report.firstRefused);
    return report;
  };
  file.write = std::move(write);
  AddCompanionFile(std::move(file));
}

const std::vector<CompanionFile>& CompanionFiles() { return Companions(); }

void AddCompetitionClearing(std::function<void()> clear) { Clearings().push_back(std::move(clear)); }

void ClearRoomsOfCompetition() {
  // Runs in the order added and keeps the list for the next call. A clearing must not register
  // another, since a growing vector invalidates this loop.
  for (const auto& clear : Clearings()) clear();
}

}  // namespace tikora
