// Reading another competition's file beside the open one, for merging and for the
// series read; not for other directories.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/operator_message.h"
#include "core/records.h"

namespace tikora {

struct OtherCompetition {
  struct Closer {
    void operator()(FILE* f) const { fclose(f); }
  };
  // The file reads through it: a few dozen reads for the whole file, not one every 4 KB.
  // Declared first, so that it outlives the file.
  std::unique_ptr<char[]> buffer;
  std::unique_ptr<FILE, Closer> file;
  int version = -1;
  ClassRecord header;
  // The file's class codes by its own class index (0 unused).
  std::vector<std::array<char, 6>> codes;
};

// Opens the file and reads its version tag; false when it does not open (the system's
// text is told with the path as caption).
bool OpenOtherCompetition(std::string_view path, const OperatorNotice& notice, OtherCompetition* other);
// Only these versions have the class record of the open competition.
bool HasCurrentClassRecord(int version);
// The header; false when it is short.
bool ReadOtherHeader(OtherCompetition& other);
// The class at its place 1..N, its code kept: 0, 1 a short record, 2 out of its place.
int ReadOtherClass(OtherCompetition& other, int position, ClassRecord* record);
// The next competitor in the file's own record size, blanked first; false at the end
// of the file, on a short record or on a class index outside the file's classes.
bool ReadOtherCompetitor(OtherCompetition& other, Competitor* record);

class CompetitorNameIndex;
struct NameLookup;
// Appends a copy of the other file's record in class `cls` here, marked changed and
// known to `names` (`lookup`: what Find made of its name); its index, or -1 when the
// table is full.
int AppendOtherCompetitor(const Competitor& record, int cls, CompetitorNameIndex& names,
                          const NameLookup* lookup = nullptr);

// Two class codes alike as FindClassByCode takes them: upper case, a zero byte a blank.
bool SameClassCode(const std::array<char, 6>& a, const std::array<char, 6>& b);
// A class code and a bib as one key: equal for codes SameClassCode takes as the same.
uint64_t ClassBibKey(const std::array<char, 6>& code, int bib);

// A name as the name match compares it: cut at the first control character, at most 31
// characters, trailing blanks off, upper case.
std::string NameMatchKey(const char* name, size_t width);

// The open competition's competitors in a class (1 or more) by name key, kept current
// while records are appended; the same answers as FindCompetitorByName from index 0,
// without walking the table for each record read.
// A name's key and hash as Find made them, for the Add of the same name that follows.
struct NameLookup {
  std::array<char, 31> key{};
  size_t length = 0;
  uint32_t hash = 0;
};

class CompetitorNameIndex {
 public:
  CompetitorNameIndex();
  // `lookup`: the competitor's name as a Find just made it (a new name is looked up, then
  // added: its key is made once).
  void Add(int competitor, const NameLookup* lookup = nullptr);
  // The first competitor of that name, -1 when none; `count` gets the number of them.
  int Find(const char* name, size_t width, int* count, NameLookup* lookup = nullptr) const;

 private:
  // Every record of both files is looked up or added: a flat table of small slots probed
  // in place, no string or node made for each name.
  struct Entry {
    std::array<char, 31> key{};
    uint8_t length = 0;
    int first = -1;
    int count = 0;
  };
  struct Slot {
    uint32_t hash = 0;
    int entry = -1;  // -1: free
  };
  size_t SlotOf(const char* key, size_t length, uint32_t hash) const;
  void Grow();
  std::vector<Slot> slots_;  // a power of two, at most half used
  std::vector<Entry> entries_;
};

}  // namespace tikora
