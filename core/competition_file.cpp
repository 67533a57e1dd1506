#include "core/competition_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/record_codec.h"
#include "core/split_point_file.h"
#include "core/text_utils.h"
#include "devices/emit_file.h"
#include "mainwindow/time_list.h"
#include "platform/files.h"
#include "registration/aux_classes.h"

namespace tikora {

namespace {

struct VersionTag {
  const char* tag;
  int code;
};

// In the order they are tested.
constexpr VersionTag kTags[] = {
    {"Tikora 7.1.0", kVersionCurrent}, {"Tikora 6.0.0", kVersion600},
    {"Tikora 7.0.0", kVersion700},     {"Tikora 5.4.0", kVersion540},
    {"Tikora 5.0.0", kVersion500},     {"KL10.10.2000", kVersion2000},
    {"KL02.01.1998", kVersion1998},
};

bool HasCurrentClassRecords(int version) {
  return version == kVersionCurrent || version == kVersion600 || version == kVersion700;
}

void Tell(const OperatorNotice& notice, std::string text, std::string caption) {
  if (notice) notice(OperatorMessage{std::move(text), std::move(caption)});
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenForReading(std::string_view path) {
  return File(fopen(platform::NativePath(path).c_str(), "rb"));
}

}  // namespace

std::string CompanionFilePath(std::string_view competitionPath, std::string_view extension) {
  std::string name;
  MakeSiblingFileName(competitionPath, &name, std::nullopt, extension);
  return platform::NativePath(name);
}

int DetectCompetitionFileVersion(FILE* file) {
  char tag[kVersionTagSize];
  if (fread(tag, 1, sizeof tag, file) != sizeof tag) return kVersionUnknown;
  for (const VersionTag& t : kTags)
    if (memcmp(tag, t.tag, sizeof tag) == 0) return t.code;
  return kVersionUnknown;
}

int ProbeCompetitionFile(std::string_view path, int* version) {
  *version = 0;
  File file = OpenForReading(path);
  if (!file) return 0;
  const int code = DetectCompetitionFileVersion(file.get());
  if (code == kVersionUnknown) return 0;
  *version = code;
  if (!HasCurrentClassRecords(code)) return 0;
  int classes = 0;
  return ReadClassesOfVersion(code, file.get(), &classes);
}

int ReadCompetitionName(char* entry, char* name) {
  name[0] = 0;
  if (char* cut = strstr(entry, "; (")) *cut = 0;
  File file = OpenForReading(entry);
  if (!file) return 0;
  if (!HasCurrentClassRecords(DetectCompetitionFileVersion(file.get()))) return 0;
  uint8_t block[kClassRecordSize];
  if (fread(block, 1, sizeof block, file.get()) != sizeof block) return 0;
  const ClassRecord header = DecodeClassRecord(block);
  const int length = CopyField(name, header.name.data(), static_cast<int>(header.name.size()));
  name[length] = 0;
  return length;
}

int OpenCompetitionFile(std::string_view path, const OperatorNotice& notice) {
  EventData& e = Event();
  const std::string text(path);
  File file = OpenForReading(path);
  if (!file) {
    Tell(notice, strerror(errno), text);
    return -1;
  }
  AppendLog("Avaus:", text.c_str());
  const int version = DetectCompetitionFileVersion(file.get());
  if (version == kVersionUnknown) {
    Tell(notice, text, kWrongFormatCaption);
    return -1;
  }
  // The header record came from the file: a refused file must not leave its competitor
  // count behind, or everything that walks the competitors reads past the table.
  if (const int result = ReadClassesOfVersion(version, file.get())) {
    e.Header().athletes = 0;
    Tell(notice, text, kWrongFormatCaption);
    return -result;
  }
  const int stored = e.Header().athletes;
  if (stored > e.MaxCompetitors()) {
    e.Header().athletes = 0;
    Tell(notice, text, kWrongFormatCaption);
    return -4;
  }
  const int classes = e.ClassCount();
  int kept = 0;
  e.Header().athletes = 0;
  for (int n = 0; n < stored; ++n) {
    Competitor& record = CompetitorAt(kept);
    InitCompetitorRecord(record);
    if (ReadCompetitorOfVersion(version, record, file.get()) < 0) {
      record = Competitor();  // a short record ends the file
      break;
    }
    if (record.classIndex >= 1 && record.classIndex <= classes) {
      ++kept;
      e.Header().athletes = static_cast<uint16_t>(kept);
    }
  }
  if (kept < e.MaxCompetitors()) CompetitorAt(kept) = Competitor();
  file.reset();

  ReadSplitPointFile(path);
  int badLine = 0;
  if (ReadTimeListFile(path, &badLine) == -2) {
    char where[48];
    std::snprintf(where, sizeof where, "\nrivist\xc3\xa4 %d alkaen hyl\xc3\xa4tty", badLine);
    Tell(notice, CompanionFilePath(path, ".klo") + where, kWrongFormatCaption);
  }
  ReadAuxClassFile(path);
  ReadEmitFile(path);
  Sarjatarkistus();
  e.changeCounter.Reset();
  e.saveState = 0;
  if (static_cast<unsigned char>(e.Header().code[0]) < '0')
    CopyTextBlankControls(e.Header().code.data(), "Tikora", static_cast<int>(e.Header().code.size()));
  return e.CompetitorCount();
}

int SaveCompetitionFile(std::string_view path, const OperatorNotice& notice) {
  EventData& e = Event();
  const std::string text(path);
  Sarjatarkistus();
  const int classes = e.ClassCount();
  std::string data(kCompetitionFileTag, kVersionTagSize);
  uint8_t block[kCompetitorSize];
  for (int i = 0; i <= classes; ++i) {
    EncodeClassRecord(ClassAt(i), block);  // the split-point list is written as 0
    data.append(reinterpret_cast<const char*>(block), kClassRecordSize);
  }
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1 || c.classIndex > classes) continue;
    EncodeCompetitor(c, block);
    data.append(reinterpret_cast<const char*>(block), kCompetitorSize);
  }
  // The new file replaces the old one only when it was written whole.
  platform::AtomicFileWriter writer;
  if (!writer.Open(platform::NativePath(path))) {
    Tell(notice, text, kSaveFailedCaption);
    return -1;
  }
  writer.Write(data);
  if (!writer.Commit()) {
    AppendLog("Virhe:", (text + " " + writer.Error()).c_str());
    Tell(notice, text + "\n" + writer.Error(), kSaveFailedCaption);
    return -1;
  }

  if (WriteSplitPointFile(path) < -1) Tell(notice, CompanionFilePath(path, ".VAJ"), kSaveFailedCaption);
  if (WriteTimeListFile(path) < -1) Tell(notice, CompanionFilePath(path, ".klo"), kSaveFailedCaption);
  if (WriteAuxClassFile(path) < -1) Tell(notice, CompanionFilePath(path, ".ESR"), kSaveFailedCaption);
  if (WriteEmitFile(path) < -1) Tell(notice, CompanionFilePath(path, ".EMT"), kSaveFailedCaption);
  e.changeCounter.Reset();
  return e.CompetitorCount();
}

void CopyCommentFile(std::string_view oldPath, std::string_view newPath) {
  if (oldPath == newPath) return;
  std::error_code ignored;  // a failed copy is not reported
  std::filesystem::copy_file(CompanionFilePath(oldPath, ".txt"), CompanionFilePath(newPath, ".txt"),
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace tikora
