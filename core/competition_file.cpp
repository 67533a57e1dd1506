#include "core/competition_file.h"

#include <algorithm>
#include <array>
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
#include "core/found_changes.h"
#include "core/log.h"
#include "core/record_codec.h"
#include "core/service_hooks.h"
#include "core/split_point_file.h"
#include "core/text_utils.h"
#include "platform/codepage.h"
#include "platform/files.h"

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

// The competitor records are read this many bytes at a time (whole records), straight
// into one buffer: the file comes in a few dozen reads and no record is copied twice.
constexpr size_t kRecordReadBuffer = 64 * 1024;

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

namespace {

// Texts of the damage report; UTF-8 like every operator message.
constexpr const char* kDamagedSuffix = ".vioittunut";

std::string Number(long value) { return std::to_string(value); }

std::string RecordText(const char* field, size_t width) {
  std::string out(field, static_cast<size_t>(TrimmedLength(field, static_cast<int>(width))));
  return platform::Cp1252ToUtf8(out);
}

// A text field of a record holds printable bytes and blanks (a zero ends it); a control
// byte is a sign of bytes that never were a record. Every byte is looked at without a
// branch, over a width the compiler knows: each record of an open passes through here.
template <size_t N>
bool SoundText(const std::array<char, N>& field) {
  uint8_t control = 0;
  for (size_t i = 0; i < N; ++i)
    control |= static_cast<uint8_t>(static_cast<uint8_t>(static_cast<uint8_t>(field[i]) - 1) < 31);
  return control == 0;
}

bool SoundTexts(const Competitor& c) {
  return SoundText(c.name) & SoundText(c.club) & SoundText(c.licence) & SoundText(c.fisCode) & SoundText(c.nation);
}

// Copies a damaged file beside itself before anything can replace it: the first free
// name of "<file>.vioittunut", "<file>.vioittunut2", ..., or the copy already there with
// the same bytes. The copy's name, or empty when it could not be made.
std::string KeepDamagedCopy(const std::string& nativePath) {
  std::string original;
  if (!platform::ReadWholeFile(nativePath, &original)) return {};
  for (int n = 1; n < 100; ++n) {
    const std::string copy = nativePath + kDamagedSuffix + (n == 1 ? std::string() : Number(n));
    if (platform::FileExists(copy)) {
      std::string earlier;
      if (platform::ReadWholeFile(copy, &earlier) && earlier == original) return copy;
      continue;
    }
    return platform::WriteFileAtomic(copy, original) ? copy : std::string();
  }
  return {};
}

// What an open found damaged: lines for the operator and the log, and the files kept aside.
struct DamageReport {
  std::vector<std::string> lines;
  std::vector<std::string> damagedFiles;
  int recordLines = 0;  // per-record lines beyond the first few go to the log only
  int recordLinesHidden = 0;

  void Record(const std::string& line) {
    AppendLog("Virhe:", line.c_str());
    if (++recordLines <= 8)
      lines.push_back(line);
    else
      ++recordLinesHidden;
  }
  // `line` begins with the file's name: the box lists lines of several files.
  void File(const std::string& nativePath, const std::string& line) {
    AppendLog("Virhe:", line.c_str());
    lines.push_back(line);
    damagedFiles.push_back(nativePath);
  }
};

// Tells the operator what was read and what was lost, and keeps every damaged file aside
// so that no save replaces the only copy. The first line blames the competition file only
// when it was damaged; where it was read whole, the lines refused were companion files'.
// The first save over it asks where it would lose something kept nowhere else: the
// damaged competition file's records, or a damaged file no copy could be made of. Where
// only companion lines were refused and each file was copied aside, a save loses nothing
// (the refused lines are in the copies) and the box says so in place of a question.
void ReportDamage(const std::string& path, DamageReport& report, int kept, bool competitionDamaged,
                  const OperatorNotice& notice) {
  EventData& e = Event();
  std::string text = path + (competitionDamaged ? "\nKilpailutiedosto on vioittunut: luettiin " + Number(kept) +
                                                      " kilpailijaa."
                                                : "\nKilpailutiedosto luettiin: " + Number(kept) +
                                                      " kilpailijaa. Liitetiedostojen rivej\xc3\xa4 hyl\xc3\xa4ttiin:");
  for (const std::string& line : report.lines) text += "\n" + line;
  if (report.recordLinesHidden > 0)
    text += "\n... ja " + Number(report.recordLinesHidden) + " muuta (lokissa Tikora.log)";
  std::vector<std::string> copies;
  std::vector<std::string> uncopied;
  for (const std::string& file : report.damagedFiles) {
    const std::string copy = KeepDamagedCopy(file);
    if (copy.empty()) {
      text += "\nKopiota ei voitu tehd\xc3\xa4: " + file;
      uncopied.push_back(file);
    } else {
      copies.push_back(copy);
    }
  }
  if (!copies.empty()) {
    text += copies.size() == 1 ? "\nVioittunut tiedosto on tallessa:" : "\nVioittuneet tiedostot ovat tallessa:";
    for (const std::string& copy : copies) text += "\n  " + copy;
  }
  text += competitionDamaged || !uncopied.empty()
              ? "\nEnsimm\xc3\xa4inen talletus t\xc3\xa4m\xc3\xa4n nimen p\xc3\xa4\xc3\xa4lle kysyy ensin."
              : "\nTalletus ei kirjoita hyl\xc3\xa4ttyj\xc3\xa4 rivej\xc3\xa4 liitetiedostoihin; ne s\xc3\xa4ilyv\xc3\xa4t "
                "kopioissa.";
  e.damagedPath = platform::NativePath(path);
  e.damagedCopies = copies;
  e.damagedCompetitionFile = competitionDamaged;
  e.damagedUncopied = uncopied;
  Tell(notice, text, kDamagedFileCaption);
}

std::string TooManyText(const std::string& path, int needed) {
  const std::string capacity = Number(Event().MaxCompetitors());
  std::string text = path + "\nKilpailussa on " + Number(needed) + " kilpailijaa, mutta asetus [Oletus] Maximi=" +
                     capacity + " sallii vain " + capacity + ".";
  if (needed > kMaxCompetitorCapacity) text += "\nEnint\xc3\xa4\xc3\xa4n " + Number(kMaxCompetitorCapacity) + ".";
  return text;
}

// A larger table for a competition beyond "Maximi", when the operator agrees: its
// capacity, or 0. With room to add competitors: a table just as large would refuse the
// next one.
int RaisedCapacity(const std::string& path, int needed, const OperatorQuestion& raise) {
  if (needed > kMaxCompetitorCapacity || !raise) return 0;
  const int capacity = std::min(kMaxCompetitorCapacity, (needed + needed / 10) / 1000 * 1000 + 1000);
  const std::string question = TooManyText(path, needed) + "\nNostetaanko Maximi arvoon " + Number(capacity) + "?";
  if (!raise(OperatorMessage{question, kTooManyCaption})) return 0;
  return capacity;
}

long FileLength(FILE* file) {
  const long at = ftell(file);
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = ftell(file);
  fseek(file, at, SEEK_SET);
  return length;
}

void StoreHeaderCompetitorCount(uint8_t* header, int count) {
  constexpr size_t at = 100;  // the header's competitor count
  header[at] = static_cast<uint8_t>(count & 0xFF);
  header[at + 1] = static_cast<uint8_t>((count >> 8) & 0xFF);
}

void LogFailedOpen(const std::string& path) { AppendLog("Virhe:", ("avaus " + path).c_str()); }

}  // namespace

int OpenCompetitionFile(std::string_view path, const OperatorNotice& notice, const OperatorQuestion& raiseCapacity) {
  const ChangeSweepHold hold;
  EventData& e = Event();
  const std::string text(path);
  File file = OpenForReading(path);
  if (!file) {
    Tell(notice, strerror(errno), text);
    LogFailedOpen(text);
    return -1;
  }
  const int version = DetectCompetitionFileVersion(file.get());
  if (version == kVersionUnknown) {
    LogFailedOpen(text);
    Tell(notice, text, kWrongFormatCaption);
    return -1;
  }
  // The header record came from the file: a refused file must not leave its competitor
  // count behind, or everything that walks the competitors reads past the table.
  if (const int result = ReadClassesOfVersion(version, file.get())) {
    e.Header().athletes = 0;
    LogFailedOpen(text);
    Tell(notice, text, kWrongFormatCaption);
    return -result;
  }
  // The header's count against the records the file holds: whole records beyond the
  // count are read too (the count is what was damaged), a part record is lost.
  const int stored = e.Header().athletes;
  const long bodyStart = ftell(file.get());
  const long body = std::max(0L, FileLength(file.get()) - bodyStart);
  const int recordSize = CompetitorRecordSize(version);
  const long whole = body / recordSize;
  const long partial = body % recordSize;
  int capacity = e.MaxCompetitors();
  if (whole > capacity) {
    capacity = RaisedCapacity(text, static_cast<int>(whole), raiseCapacity);
    if (capacity < whole) {
      e.Header().athletes = 0;
      LogFailedOpen(text);
      Tell(notice, TooManyText(text, static_cast<int>(whole)), kWrongFormatCaption);
      return -4;
    }
    // The records read are appended and the rest of the table made blank after them.
    e.ReserveCompetitors(capacity);
  }
  DamageReport damage;
  const int classes = e.ClassCount();
  std::vector<Competitor>& table = e.competitorTable;
  const Competitor blank;  // copied into each appended place: cheaper than making each
  const std::unique_ptr<uint8_t[]> chunk(new uint8_t[kRecordReadBuffer]);
  const long chunkRecords = std::max<long>(1, static_cast<long>(kRecordReadBuffer) / recordSize);
  const uint8_t* bytes = nullptr;  // the next record read and not yet decoded
  long unread = 0;                 // records from `bytes` on
  int kept = 0;
  e.Header().athletes = 0;
  for (long n = 0; n < whole; ++n) {
    if (unread == 0) {
      const size_t want = static_cast<size_t>(std::min(chunkRecords, whole - n) * recordSize);
      unread = static_cast<long>(platform::ReadFileAt(file.get(), bodyStart + n * recordSize, chunk.get(), want)) /
               recordSize;
      bytes = chunk.get();
      if (unread == 0) {
        damage.Record("Tietue " + Number(n + 1) + " ei ole luettavissa; loput menetettiin.");
        break;
      }
    }
    Competitor& record = kept < static_cast<int>(table.size()) ? table[static_cast<size_t>(kept)] : table.emplace_back(blank);
    // A record of the current version is decoded whole; an older one keeps what its
    // version lacks from the cleared record.
    if (version != kVersionCurrent) InitCompetitorRecord(record);
    DecodeCompetitorOfVersion(version, bytes, record);
    bytes += recordSize;
    --unread;
    // Older files may hold competitors without a class; the current one never does.
    if (record.classIndex == 0 && version != kVersionCurrent) continue;
    if (record.classIndex < 1 || record.classIndex > classes) {
      damage.Record("Tietue " + Number(n + 1) + ": sarja " + Number(record.classIndex) +
                    " ei ole kilpailussa, kilpailija menetettiin.");
      continue;
    }
    if (!SoundTexts(record))
      damage.Record("Tietue " + Number(n + 1) + " (numero " + Number(record.bib) + ", " +
                    RecordText(record.name.data(), record.name.size()) + "): vioittuneita merkkej\xc3\xa4, tarkista.");
    ++kept;
    e.Header().athletes = static_cast<uint16_t>(kept);
  }
  e.GrowCompetitors(capacity);
  if (kept < e.MaxCompetitors()) CompetitorAt(kept) = Competitor();
  file.reset();
  if (partial != 0 || whole != stored) {
    std::string line = "Tiedoston otsikon mukaan kilpailijoita on " + Number(stored) + ", tiedostossa " +
                       Number(whole) + " kokonaista tietuetta";
    if (partial != 0) line += " ja " + Number(partial) + " tavua vajaata";
    line += whole < stored ? "; tiedosto loppuu kesken, " + Number(stored - whole) + " kilpailijaa menetettiin."
                           : ".";
    damage.lines.insert(damage.lines.begin(), line);
    AppendLog("Virhe:", (text + ": " + line).c_str());
  }
  const bool competitionDamaged = !damage.lines.empty();
  if (competitionDamaged) damage.damagedFiles.push_back(platform::NativePath(path));

  int refused = 0;
  int firstRefused = 0;
  ReadSplitPointFile(path, &refused, &firstRefused);
  if (refused > 0)
    damage.File(CompanionFilePath(path, ".VAJ"), CompanionFilePath(path, ".VAJ") + ": " + Number(refused) +
                                                     " rivi\xc3\xa4 hyl\xc3\xa4tty, ensimm\xc3\xa4inen rivi " +
                                                     Number(firstRefused) + ".");
  for (const CompanionFile& companion : CompanionFiles()) {
    const CompanionReport report = companion.read(path);
    const std::string file = CompanionFilePath(path, companion.extension);
    if (report.unusable) {
      char where[48];
      std::snprintf(where, sizeof where, "rivist\xc3\xa4 %d alkaen hyl\xc3\xa4tty", report.firstRefused);
      // Kept aside before it is told, so that the box can say where its lines are.
      const std::string copy = KeepDamagedCopy(file);
      Tell(notice,
           file + "\n" + where + (copy.empty() ? "\nKopiota ei voitu tehd\xc3\xa4." : "\nTallessa: " + copy),
           kWrongFormatCaption);
      // Told already; listed among the damaged files like the others' (the copy made
      // again is found to be this one).
      damage.damagedFiles.push_back(file);
      AppendLog("Virhe:", (file + ": " + where).c_str());
    } else if (report.refused > 0) {
      damage.File(file, file + ": " + Number(report.refused) + " rivi\xc3\xa4 hyl\xc3\xa4tty, ensimm\xc3\xa4inen rivi " +
                            Number(report.firstRefused) + ".");
    }
  }
  Sarjatarkistus();
  e.changeCounter.Reset();
  e.saveState = 0;
  if (static_cast<unsigned char>(e.Header().code[0]) < '0')
    CopyTextBlankControls(e.Header().code.data(), "Tikora", static_cast<int>(e.Header().code.size()));
  if (!damage.lines.empty()) {
    ReportDamage(text, damage, kept, competitionDamaged, notice);
  } else if (!damage.damagedFiles.empty()) {
    // Only companions refused whole: each one's own box has told it and its copy. The
    // first save asks only over one that could not be copied.
    e.damagedCopies.clear();
    e.damagedUncopied.clear();
    for (const std::string& f : damage.damagedFiles) {
      if (const std::string copy = KeepDamagedCopy(f); !copy.empty()) {
        e.damagedCopies.push_back(copy);
      } else {
        e.damagedUncopied.push_back(f);
      }
    }
    e.damagedPath = platform::NativePath(path);
    e.damagedCompetitionFile = false;
  } else if (e.damagedPath == platform::NativePath(path)) {
    // The file that opened damaged before opens sound now: a save over it loses nothing
    // and asks nothing. The question follows the damaged file, not the competition: a
    // sound open of another file leaves it for a later save over this one.
    e.damagedPath.clear();
    e.damagedCopies.clear();
    e.damagedCompetitionFile = false;
    e.damagedUncopied.clear();
  }
  AppendLog("Avaus:", text.c_str());
  // The peers hold the same competition: only what changes from here on goes to them.
  // The hold's end takes it all as known, once.
  return e.CompetitorCount();
}

int SaveCompetitionFile(std::string_view path, const OperatorNotice& notice, const OperatorQuestion& overwriteDamaged) {
  EventData& e = Event();
  const std::string text(path);
  const bool overDamaged = !e.damagedPath.empty() && e.damagedPath == platform::NativePath(path);
  // Where only companion lines were refused and every damaged file was copied aside, the
  // save loses nothing: the refused lines are in the copies, and the open said so.
  const bool asks = overDamaged && (e.damagedCompetitionFile || !e.damagedUncopied.empty());
  if (asks && overwriteDamaged) {
    std::string question = text;
    if (e.damagedCompetitionFile) {
      question += "\nTiedosto oli vioittunut, kun se avattiin.";
      for (const std::string& file : e.damagedUncopied) question += "\nKopiota ei voitu tehd\xc3\xa4: " + file;
    } else {
      question += "\nLiitetiedostojen rivej\xc3\xa4 hyl\xc3\xa4ttiin, kun kilpailu avattiin, eik\xc3\xa4 n\xc3\xa4ist\xc3\xa4 "
                  "voitu tehd\xc3\xa4 kopiota:";
      for (const std::string& file : e.damagedUncopied) question += "\n  " + file;
      question += "\nTalletus kirjoittaa ne uudelleen ilman hyl\xc3\xa4ttyj\xc3\xa4 rivej\xc3\xa4.";
    }
    for (const std::string& copy : e.damagedCopies) question += "\nTallessa: " + copy;
    question += "\nTalletetaanko nykyinen kilpailu sen p\xc3\xa4\xc3\xa4lle?";
    if (!overwriteDamaged(OperatorMessage{question, kDamagedFileCaption})) return -1;
  }
  Sarjatarkistus();
  // Whatever changed since the last sweep goes to the peers before it is saved, so that
  // after the save nothing counts as unsaved.
  FindChanges();
  const int classes = e.ClassCount();
  const int count = e.CompetitorCount();
  const std::vector<Competitor>& table = e.competitorTable;
  auto written = [&](const Competitor& c) { return c.classIndex >= 1 && c.classIndex <= classes; };
  // The header counts the records that follow it, so that a file cut short shows.
  int records = 0;
  for (int i = 0; i < count; ++i) records += written(table[static_cast<size_t>(i)]) ? 1 : 0;
  // The new file replaces the old one only when it was written whole.
  platform::AtomicFileWriter writer;
  if (!writer.Open(platform::NativePath(path))) {
    Tell(notice, text, kSaveFailedCaption);
    return -1;
  }
  // Written through one small buffer: a buffer of the whole file would be allocated,
  // faulted in and copied again on every save.
  constexpr size_t kChunk = 64 * 1024;
  std::vector<uint8_t> chunk(kChunk + kCompetitorSize);
  size_t used = 0;
  auto flush = [&] {
    writer.Write(chunk.data(), used);
    used = 0;
  };
  memcpy(chunk.data(), kCompetitionFileTag, kVersionTagSize);
  used = kVersionTagSize;
  for (int i = 0; i <= classes; ++i) {
    EncodeClassRecord(ClassAt(i), chunk.data() + used);  // the split-point list is written as 0
    if (i == 0) StoreHeaderCompetitorCount(chunk.data() + used, records);
    used += kClassRecordSize;
    if (used >= kChunk) flush();
  }
  for (int i = 0; i < count; ++i) {
    const Competitor& c = table[static_cast<size_t>(i)];
    if (!written(c)) continue;
    EncodeCompetitor(c, chunk.data() + used);
    used += kCompetitorSize;
    if (used >= kChunk) flush();
  }
  flush();
  // The files beside it go first, so that whoever finds the competition file (a reader
  // waiting for an interim save, the rescue after a kill) finds them written too.
  if (WriteSplitPointFile(path) < -1) Tell(notice, CompanionFilePath(path, ".VAJ"), kSaveFailedCaption);
  for (const CompanionFile& companion : CompanionFiles())
    if (companion.write(path) < -1) Tell(notice, CompanionFilePath(path, companion.extension), kSaveFailedCaption);
  if (!writer.Commit()) {
    AppendLog("Virhe:", (text + " " + writer.Error()).c_str());
    Tell(notice, text + "\n" + writer.Error(), kSaveFailedCaption);
    return -1;
  }
  if (overDamaged) {
    e.damagedPath.clear();
    e.damagedCopies.clear();
    e.damagedCompetitionFile = false;
    e.damagedUncopied.clear();
  }
  e.changeCounter.Reset();
  return e.CompetitorCount();
}

void CopyCommentFile(std::string_view oldPath, std::string_view newPath) {
  if (oldPath == newPath) return;
  std::error_code ignored;  // a failed copy is not reported
  std::filesystem::copy_file(CompanionFilePath(oldPath, ".txt"), CompanionFilePath(newPath, ".txt"),
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

void CarryCommentFile(std::string_view oldPath, std::string_view newPath) {
  if (oldPath == newPath) return;
  std::error_code ignored;
  if (!oldPath.empty() && std::filesystem::exists(CompanionFilePath(oldPath, ".txt"), ignored))
    CopyCommentFile(oldPath, newPath);
  else
    std::filesystem::remove(CompanionFilePath(newPath, ".txt"), ignored);
}

}  // namespace tikora
