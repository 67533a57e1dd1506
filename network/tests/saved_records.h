// Competitions compared record by record, as workstations that replicate must end:
// every class and competitor record's bytes as the file stores them, keyed by class,
// bib and leg, with what follows the record (its split nodes). The placing, the team's
// number and the list handles, which each workstation works out for itself, are blanked,
// as are a class's counts.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/text_utils.h"
#include "core/time_value.h"

namespace tikora::testing {

struct SavedRecord {
  const RecordLayout* layout = nullptr;
  std::string hex;
  std::string rest;  // what follows the record: its split nodes, memberships
};

inline std::string ClassCodeOf(int cls) {
  if (cls < 0 || cls >= Event().MaxClasses()) return "?";
  const auto& code = ClassAt(cls).code;
  return std::string(code.data(), static_cast<size_t>(TrimmedLength(code.data(), static_cast<int>(code.size()))));
}

inline std::string HexOf(const uint8_t* bytes, size_t size) {
  std::string out;
  char two[3];
  for (size_t k = 0; k < size; ++k) {
    std::snprintf(two, sizeof two, "%02x", bytes[k]);
    out += two;
  }
  return out;
}

inline std::string NodesOf(NodeHandle list) {
  std::string out;
  char node[64];
  for (NodeHandle h = list; h != kNoNode; h = Event().pointNodes[h].next) {
    const PointNode& n = Event().pointNodes[h];
    std::snprintf(node, sizeof node, "|%c %.3f %u", n.kind, static_cast<double>(n.key), n.value);
    out += node;
  }
  return out;
}

// Competitor `i`'s record as saved, with what each workstation works out or hands out
// for itself blanked: the placing, the team's number, the handle of its split list.
inline void ComparableCompetitorBytes(int i, uint8_t (&bytes)[kCompetitorSize]) {
  Competitor c = CompetitorAt(i);
  c.rank = 0;
  c.teamWord = static_cast<uint16_t>(c.teamWord & 7u);
  c.pointList = kNoNode;
  EncodeCompetitor(c, bytes);
}

// The records of the competition held, by identity; `classRest(k)` and
// `competitorRest(i)` say what follows each (its split nodes as the caller compares
// them). The same identity twice is a difference too (a "'" added).
template <typename ClassRest, typename CompetitorRest>
std::map<std::string, SavedRecord> RecordsHeld(ClassRest&& classRest, CompetitorRest&& competitorRest) {
  std::map<std::string, SavedRecord> out;
  for (int k = 0; k <= Event().ClassCount(); ++k) {
    ClassRecord c = ClassAt(k);
    c.latestStart = 0;
    c.athletes = 0;
    uint8_t bytes[kClassRecordSize];
    EncodeClassRecord(c, bytes);
    out["class " + (k == 0 ? std::string("#") : ClassCodeOf(k))] = {&ClassRecordLayout(), HexOf(bytes, sizeof bytes),
                                                                    classRest(k)};
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    uint8_t bytes[kCompetitorSize];
    ComparableCompetitorBytes(i, bytes);
    const Competitor& c = CompetitorAt(i);
    char key[48];
    std::snprintf(key, sizeof key, "competitor %s/%d/%d", ClassCodeOf(c.classIndex).c_str(), c.bib, c.leg);
    std::string name = key;
    while (out.count(name)) name += "'";
    out[name] = {&CompetitorLayout(), HexOf(bytes, sizeof bytes), competitorRest(i)};
  }
  return out;
}

// The records of a saved competition; empty when it does not open.
inline std::map<std::string, SavedRecord> SavedRecords(const std::filesystem::path& file) {
  std::map<std::string, SavedRecord> out;
  Event().Reset();
  if (OpenCompetitionFile(file.string()) >= 0)
    out = RecordsHeld([](int k) { return NodesOf(ClassAt(k).pointList); },
                      [](int i) { return NodesOf(CompetitorAt(i).pointList); });
  Event().Reset();
  return out;
}

// Where `b` differs from `a`, field by field; empty when every record is equal.
inline std::string SavedRecordDifferences(const std::map<std::string, SavedRecord>& a,
                                          const std::map<std::string, SavedRecord>& b, const std::string& nameA,
                                          const std::string& nameB) {
  std::string out;
  for (const auto& [key, ra] : a) {
    const auto other = b.find(key);
    if (other == b.end()) {
      out += "  " + key + " only at " + nameA + "\n";
      continue;
    }
    const SavedRecord& rb = other->second;
    for (const CodecField& f : ra.layout->fields) {
      const std::string fa = ra.hex.substr(2u * f.fileOffset, 2u * f.width);
      const std::string fb = rb.hex.substr(2u * f.fileOffset, 2u * f.width);
      if (fa != fb) out += "  " + key + " " + f.name + ": " + nameA + " " + fa + " " + nameB + " " + fb + "\n";
    }
    if (ra.rest != rb.rest) out += "  " + key + " points: " + nameA + " " + ra.rest + " " + nameB + " " + rb.rest + "\n";
  }
  for (const auto& [key, rb] : b)
    if (!a.count(key)) out += "  " + key + " only at " + nameB + "\n";
  return out;
}

}  // namespace tikora::testing
