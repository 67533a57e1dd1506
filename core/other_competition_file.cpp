#include "core/other_competition_internal.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/record_codec.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace tikora {

bool OpenOtherCompetition(std::string_view path, const OperatorNotice& notice, OtherCompetition* other) {
  other->file.reset(fopen(platform::NativePath(path).c_str(), "rb"));
  if (!other->file) {
    if (notice) notice(OperatorMessage{strerror(errno), std::string(path)});
    return false;
  }
  other->version = DetectCompetitionFileVersion(other->file.get());
  return true;
}

bool HasCurrentClassRecord(int version) {
  return version == kVersionCurrent || version == kVersion600 || version == kVersion700;
}

bool ReadOtherHeader(OtherCompetition& other) {
  uint8_t block[kClassRecordSize];
  if (fread(block, 1, sizeof block, other.file.get()) != sizeof block) return false;
  other.header = DecodeClassRecord(block);
  other.codes.assign(static_cast<size_t>(other.header.seq) + 1, {' ', ' ', ' ', ' ', ' ', ' '});
  return true;
}

int ReadOtherClass(OtherCompetition& other, int position, ClassRecord* record) {
  uint8_t block[kClassRecordSize];
  if (fread(block, 1, sizeof block, other.file.get()) != sizeof block) return 1;
  *record = DecodeClassRecord(block);
  if (record->seq != position) return 2;
  other.codes[static_cast<size_t>(position)] = record->code;
  return 0;
}

bool ReadOtherCompetitor(OtherCompetition& other, Competitor* record) {
  *record = Competitor();
  InitCompetitorRecord(*record);
  return ReadCompetitorOfVersion(other.version, *record, other.file.get()) == 0 && record->classIndex >= 1 &&
         record->classIndex <= other.header.seq;
}

int AppendOtherCompetitor(const Competitor& record, int cls, CompetitorNameIndex& names) {
  const int index = AllocateCompetitorRecords(cls, 1);
  if (index < 0) return -1;
  Competitor& c = CompetitorAt(index);
  c = record;
  c.pointList = kNoNode;
  c.classIndex = static_cast<int16_t>(cls);
  names.Add(index);
  return index;
}

bool SameClassCode(const std::array<char, 6>& a, const std::array<char, 6>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i] ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = b[i] ? static_cast<unsigned char>(b[i]) : ' ';
    if (platform::Cp1252ToUpper(x) != platform::Cp1252ToUpper(y)) return false;
  }
  return true;
}

std::string NameMatchKey(const char* name, size_t width) {
  // Every name of both files goes through here: the upper case of each byte is looked up.
  static const std::array<char, 256> upper = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<char>(platform::Cp1252ToUpper(static_cast<unsigned char>(c)));
    return table;
  }();
  char key[31];
  size_t length = 0;
  for (size_t i = 0; i < width && i < sizeof key; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < ' ') break;
    key[length++] = upper[c];
  }
  while (length > 0 && key[length - 1] == ' ') --length;
  return std::string(key, length);
}


CompetitorNameIndex::CompetitorNameIndex() {
  const int count = Event().CompetitorCount();
  entries_.reserve(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) Add(i);
}

void CompetitorNameIndex::Add(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  if (c.classIndex < 1) return;
  Entry& entry = entries_[NameMatchKey(c.name.data(), c.name.size())];
  if (entry.count++ == 0) entry.first = competitor;
}

int CompetitorNameIndex::Find(const char* name, size_t width, int* count) const {
  const auto it = entries_.find(NameMatchKey(name, width));
  if (it == entries_.end()) {
    *count = 0;
    return -1;
  }
  *count = it->second.count;
  return it->second.first;
}

}  // namespace tikora
