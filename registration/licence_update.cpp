/*
 * Keeps two text files keyed by licence number, the licence database and the tag file, up to date
 * from the event's competitors. Collecting writes a change file with one line per holder. Merging
 * puts the change file and the file's own lines through one sort, ordered by number and then by
 * leading letter, and writes a new file with one line per number. Control runs from StartSort
 * through the puts, a closing null record and MergeSortedRecords to the commit of the new file.
 * The tag lookup at the end shares one open file handle, which the tag merge closes first.
 */
#include "registration/licence_update.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/external_sort.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "registration/licence_db.h"

namespace tikora {

using namespace platform;

namespace {

// A record holds at most 254 characters of text and a closing zero; Record cuts a longer line to
// that, so RecordText finds its end.
constexpr size_t kRecordLength = 255;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// A setting that begins with '/' after the path conversion is used as it stands; any other value
// is taken as relative to the work folder.
std::string Setting(const char* section, const char* key, const char* def) {
  const std::string native = NativePath(ProfileGetString(section, key, def, Ini()));
  if (!native.empty() && native[0] == '/') return native;
  return WorkFilePath(native);
}

int Tell(std::string_view text, std::string_view caption) {
  return MessageBox(MainWindow(), text, caption, MB_OK | MB_ICONINFORMATION);
}

// The format must take exactly one int, and the text is cut at 95 characters.
void TellCount(const char* format, int n, std::string_view caption = "Tilanne") {
  char text[96];
  snprintf(text, sizeof text, format, n);
  Tell(text, caption);
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// A line as the sort's fixed record: the text up to its end, zero-filled.
std::vector<uint8_t> Record(std::string_view line) {
  std::vector<uint8_t> record(kRecordLength, 0);
  std::memcpy(record.data(), line.data(), std::min(line.size(), kRecordLength - 1));
  return record;
}

bool StartSort() {
  SortRequest request;
  static std::string folder;
  // The request holds only a pointer to this text, so the string is static to outlive the
  // function.
  folder = WorkFolder();
  request.folder = folder.c_str();
  request.recordLength = kRecordLength;
  // Positions count from 1: in "U00001234;" the letter is at 1 and the digits at 2 to 9. The
  // letters must keep their order for the merge to work: T (database) sorts before U (its change),
  // and E (tag file) before M (its change).
  request.keys[0] = {2, 8, 'A'};  // the eight-digit number
  request.keys[1] = {1, 1, 'A'};  // then the line's letter: the file's own line first
  return SortInit(&request) == 0;
}

// Lines of a text file with their line ends cut; false when it does not open.
bool ReadLines(const std::string& path, const std::function<void(const std::string&)>& line) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Room for 254 characters of text, CR, LF and the closing zero.
  char buffer[kRecordLength + 2];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    line(text);
  }
  std::fclose(file);
  return true;
}

// Reads the change file into the sort; the lines read, -1 when it is missing.
int SortChangeFile(const std::string& path) {
  int read = 0;
  const bool opened = ReadLines(path, [&](const std::string& line) {
    ++read;
    // "U00001234;" alone is ten characters, so a line needs something after the number to be
    // sorted. Shorter lines are still counted, which makes the result an upper limit for the
    // merge, not the exact number of records.
    if (line.size() > 10) SortPutRecord(Record(line).data());
  });
  if (!opened) {
    Tell(path, "Tiedostoa ei ole");
    return -1;
  }
  return read;
}

std::string RecordText(const uint8_t* record) {
  return std::string(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), kRecordLength));
}

// Skips the leading letter and stops at the first character that is no digit: "T00001234;N21"
// gives 1234.
int32_t NumberOf(const std::string& line) { return line.size() > 1 ? std::atoi(line.c_str() + 1) : 0; }

std::string Field(const std::string& line, int n, bool* present = nullptr) {
  return std::string(LicenceLineField(line, n, present));
}

// The text after field 5's separator: the columns the update does not touch.
std::string RestOf(const std::string& line) {
  // Steps over five separators: those after the number, category, year, name and club. A line with
  // fewer, such as one from CollectLicenceHolders, which has four, gives an empty text, and the
  // merge then keeps the database's own columns.
  size_t at = 0;
  for (int k = 0; k < 5; ++k) {
    // Separators inside quoted fields do not count.
    bool quoted = false;
    while (at < line.size()) {
      if (line[at] == '"') quoted = !quoted;
      if (line[at] == ';' && !quoted) break;
      ++at;
    }
    if (at >= line.size()) return {};
    ++at;
  }
  // At most 79 characters of the remaining columns are carried over.
  return line.substr(at, 79);
}

// Folds the letters in use to the two the files carry, N for women and M for men; 0 means the
// letter tells nothing and the caller must find another source.
char SexOf(char sex) {
  if (sex == 'D' || sex == 'F' || sex == 'N') return 'N';
  if (sex == 'H' || sex == 'M' || sex == 'P') return 'M';
  return 0;
}

// Reads off what is left in the sort when a run is given up. The callers put the closing null
// record first.
void DrainSort() {
  while (SortGetRecord()) {
  }
}

// A change file of the competitors `lineOf` gives a line for (empty: none), written whole
// or not at all; the number of lines, told with `countFormat`, or -1.
int WriteChangeFile(const std::string& path, const char* countFormat,
                    const std::function<std::string(const Competitor&)>& lineOf) {
  AtomicFileWriter out;
  if (!out.Open(path)) {
    Tell(path, "Muutostiedoston teko ei onnistu");
    return -1;
  }
  int written = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const std::string line = lineOf(CompetitorAt(i));
    // Competitors without a line are not counted, so the number told is that of the lines written.
    // A file with no lines is still committed.
    if (line.empty()) continue;
    if (!out.Write(line)) {
      Tell(line, "Kirjoitusvirhe");
      return -1;
    }
    ++written;
  }
  if (!out.Commit()) {
    Tell(path, "Kirjoitusvirhe");
    return -1;
  }
  TellCount(countFormat, written);
  return written;
}

// The `count` sorted records, a file's own and its changes, merged by number: `begin`
// takes a number's first record, `more` each later one of the same number (a change
// comes after the file's own and wins), `end` writes the number once all are in. A
// record out of order is told and passed over.
void MergeSortedRecords(int count, const std::function<void(const std::string&)>& begin,
                        const std::function<void(const std::string&)>& more,
                        const std::function<void(int32_t)>& end) {
  // Below any number a record should have, so even number 0 starts a group of its own. For T5, U5,
  // T7 the calls are begin(T5), more(U5), end(5), begin(T7) and, after the loop, end(7).
  int32_t previous = -1;
  for (int k = 0; k < count; ++k) {
    const uint8_t* record = SortGetRecord();
    // The count may include lines that were never put into the sort, so running out of records
    // early is a normal end.
    if (!record) break;
    const std::string line = RecordText(record);
    const int32_t number = NumberOf(line);
    if (number > previous) {
      if (previous >= 0) end(previous);
      begin(line);
      previous = number;
    } else if (number == previous) {
      more(line);
    } else {
      char text[96];
      snprintf(text, sizeof text, "Lajittelussa on tapahtunut virhe %d < %d !!", number, previous);
      Tell(text, "Virhe");
    }
  }
  if (previous >= 0) end(previous);
  // More records than counted are told and read off; they do not reach the new file.
  if (SortGetRecord()) {
    Tell("Sorttaus virhe sattui, ilmoita Kalmolle", "Virhe");
    DrainSort();
  }
}

}  // namespace

int CollectLicenceHolders() {
  return WriteChangeFile(Setting("Lisenssit", "Muutokset", "LISENSSI.TMP"), "Lisenssin haltijoita oli %d kappaletta",
                         [](const Competitor& c) -> std::string {
                           const int32_t licence = ParseLicenceNumber(c.licence.data());
                           if (licence < 1) return {};
                           const int cls = c.classIndex;
                           const char* code =
                               cls >= 0 && cls <= Event().ClassCount() ? ClassAt(cls).code.data() : "   ";
                           // Without a known gender the first letter of the class code stands in.
                           // When the number is already in the database, the update takes this
                           // letter only if it is M or N.
                           char sex = SexOf(c.gender);
                           if (!sex) sex = code[0];
                           char head[48];
                           // Gives for example "U00001234;N21;1980;". The two class letters matter
                           // only for a number new to the database, as the merge otherwise keeps
                           // the old category. A missing year goes out as "   0", which the update
                           // reads as no change.
                           snprintf(head, sizeof head, "U%08ld;%c%c%c;%4d;", static_cast<long>(licence), sex,
                                    code[1], code[2], c.yearOfBirth);
                           return head + Trim(std::string_view(c.name.data(), 32)) + ";" +
                                  Trim(std::string_view(c.club.data(), 36)) + "\r\n";
                         });
}

// Builds one database line, for example T00001234;"N21";1980;"Name";"Club"; followed by the
// untouched columns. The category's first letter is replaced by the gender and its second and
// third are kept, with blanks where it is shorter. Quotes go round the category, name and club
// only, when `quote` is above zero.
std::string FormatLicenceLine(const Competitor& work, std::string_view category, std::string_view rest,
                              int32_t licence, int quote) {
  const std::string q = quote > 0 ? "\"" : "";
  char head[24];
  snprintf(head, sizeof head, "T%08ld;", static_cast<long>(licence));
  std::string line = head;
  const char c1 = category.size() > 1 ? category[1] : ' ';
  const char c2 = category.size() > 2 ? category[2] : ' ';
  line += q + std::string(1, work.gender ? work.gender : ' ') + c1 + c2 + q + ";";
  char year[8];
  if (work.yearOfBirth)
    snprintf(year, sizeof year, "%04d", work.yearOfBirth);
  else
    snprintf(year, sizeof year, "*   ");
  // The asterisk written for an unknown year reads back as 0 through atoi, so the year stays
  // unknown through later updates.
  line += std::string(year) + ";";
  line += q + Trim(std::string_view(work.name.data(), strnlen(work.name.data(), 32))) + q + ";";
  line += q + Trim(std::string_view(work.club.data(), strnlen(work.club.data(), 36))) + q + ";";
  if (rest.size() > 3) {
    std::string tail(rest);
    for (char& ch : tail)
      if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
    // For a tail of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole tail
    // is erased.
    tail.erase(tail.find_last_not_of(' ') + 1);
    line += tail;
  }
  return line + "\r\n";
}

// Returns the number of lines in the new database, or -1 when the run is given up. The changes go
// into the sort before the database's lines; the sort keys, not this order, put each change after
// the line it alters.
int UpdateLicenceDb() {
  const std::string changes = Setting("Lisenssit", "Muutokset", "LISENSSI.TMP");
  const std::string backup = Setting("Lisenssit", "Vanhat", "LISENSSI.BAK");
  const std::string database = LicenceDbPath();
  if (!FileExists(changes)) {
    Tell(changes, "Tiedostoa ei ole");
    return -1;
  }
  if (!StartSort()) return -1;
  const int read = SortChangeFile(changes);
  if (read < 0) return -1;
  TellCount("Lisenssimuutoksia luettu %d kappaletta", read);
  CloseLicenceDb();
  int old = 0;
  if (FileExists(database)) {
    AtomicFileWriter copy;
    if (!copy.Open(backup)) {
      Tell(backup, "Tiedostoa ei voida tehd\xe4");
      SortPutRecord(nullptr);
      DrainSort();
      return -1;
    }
    // One pass both copies the old database to the backup and feeds the sort. The backup must be
    // committed before the database is opened for writing, so a failed backup ends the run with
    // the database as it was.
    ReadLines(database, [&](const std::string& line) {
      copy.Write(line + "\r\n");
      if (SortPutRecord(Record(line).data()) != 0) Tell(line, "Lajittelu t\xf6kkii");
      ++old;
    });
    if (!copy.Commit()) {
      Tell(backup, "Tiedostoa ei voida tehd\xe4");
      SortPutRecord(nullptr);
      DrainSort();
      return -1;
    }
  } else {
    // Not an error: the changes alone then make a new database.
    Tell(database, "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4");
  }
  // The null record ends the input; records are read back only after it.
  SortPutRecord(nullptr);
  TellCount("Vanhoja lisenssitietoja oli %d kappaletta", old);
  const int quote = ProfileGetInt("Lisenssit", "Lainausmerkit", 0, Ini());

  // The new database is written beside the old one and replaces it only when complete.
  AtomicFileWriter out;
  if (!out.Open(database)) {
    Tell(database, "Uuden lisenssitiedoston tekeminen ei onnistu !!");
    DrainSort();
    return -1;
  }
  Competitor work;
  std::string category, rest;
  int written = 0;
  MergeSortedRecords(
      read + old,
      [&](const std::string& line) {
        // The first record of a number fills the whole line. It is normally the database's own,
        // but for a new athlete it is the change line, whose category is then taken as it stands.
        work = Competitor{};
        category = Field(line, 2).substr(0, 6);
        work.gender = category.empty() ? ' ' : category[0];
        work.yearOfBirth = static_cast<int16_t>(std::atoi(Field(line, 3).c_str()));
        FillField(work.name.data(), 32, Field(line, 4));
        FillField(work.club.data(), 36, Field(line, 5));
        const std::string tail = RestOf(line);
        rest = tail.size() > 3 ? tail : std::string();
      },
      [&](const std::string& line) {
        const std::string f2 = Field(line, 2);
        const char sex = f2.empty() ? 0 : f2[0];
        // A change overrides field by field: the gender only with M or N, the year only when not
        // 0, the name and club when the line has those fields, and the remaining columns when
        // longer than three characters. The category's other letters stay as the first record gave
        // them.
        if (sex == 'M' || sex == 'N') work.gender = sex;
        const int year = std::atoi(Field(line, 3).c_str());
        if (year != 0) work.yearOfBirth = static_cast<int16_t>(year);
        bool hasName = false, hasClub = false;
        const std::string name = Field(line, 4, &hasName);
        const std::string club = Field(line, 5, &hasClub);
        if (hasName) FillField(work.name.data(), 32, name);
        if (hasClub) FillField(work.club.data(), 36, club);
        const std::string tail = RestOf(line);
        if (tail.size() > 3) rest = tail;
      },
      [&](int32_t number) {
        out.Write(FormatLicenceLine(work, category, rest, number, quote));
        ++written;
      });
  if (!out.Commit()) {
    Tell(database, "Uuden lisenssitiedoston tekeminen ei onnistu !!");
    return -1;
  }
  TellCount("P\xe4ivitettyj\xe4 lisenssitietoja on nyt %d kappaletta", written);
  return written;
}

// Writes the tag change file from the competitors and merges it at once. The result is the number
// of lines in the merged tag file, not of the holders found.
int CollectIdentifiers(Hwnd window) {
  const int written = WriteChangeFile(
      Setting("Tunnisteet", "Muutokset", "tunnisteet.TMP"), "Tunnisteiden haltijoita oli %d kappaletta",
      [](const Competitor& c) -> std::string {
        const int32_t licence = ParseLicenceNumber(c.licence.data());
        const auto* tag1 = reinterpret_cast<const uint8_t*>(&c.tag);
        const auto* tag2 = reinterpret_cast<const uint8_t*>(&c.tag2);
        // One tag with a first byte of at least 2 is enough for a line; after that, each tag whose
        // first byte is not 0 is written.
        if (licence < 1 || (tag1[0] < 2 && tag2[0] < 2)) return {};
        char head[24];
        snprintf(head, sizeof head, "M%08ld;", static_cast<long>(licence));
        std::string line = head;
        char digits[40];
        if (tag1[0] != 0) {
          UnpackTagDigits(static_cast<int>(sizeof(TagId)), digits, tag1);
          line += std::string(digits) + ";";
        }
        if (tag2[0] != 0) {
          // With no first tag, the second takes its place directly after the number.
          // FindLicenceByTag compares both places, so it is found there too.
          UnpackTagDigits(static_cast<int>(sizeof(TagId)), digits, tag2);
          line += digits;
        }
        return line + "\r\n";
      });
  if (written < 0) return -1;
  return MergeIdentifierFile(window);
}

int MergeIdentifierFile(Hwnd) {
  const std::string changes = Setting("Tunnisteet", "Muutokset", "tunnisteet.TMP");
  const std::string tags = Setting("Tunnisteet", "Kilpailijat", "tunnisteet.csv");
  if (!FileExists(changes)) {
    Tell(changes, "Tiedostoa ei ole");
    return -1;
  }
  // A lookup may have left the tag file open; it is closed before the file is read and replaced,
  // and the next lookup opens the new one.
  CloseTagFile();
  if (!StartSort()) return -1;
  const int read = SortChangeFile(changes);
  if (read < 0) return -1;
  int old = 0;
  const bool existed = ReadLines(tags, [&](const std::string& line) {
    if (SortPutRecord(Record(line).data()) != 0) Tell(line, "Lajittelu t\xf6kkii");
    ++old;
  });
  if (!existed) Tell(tags, "Tunnistetiedostoa ei ole ollut k\xe4yt\xf6ss\xe4");
  SortPutRecord(nullptr);
  AtomicFileWriter out;
  if (!out.Open(tags)) {
    Tell(tags, "Uuden tunnistenumerotiedoston tekeminen ei onnistu !!");
    DrainSort();
    return -1;
  }
  std::string kept;
  int written = 0;
  // The change line comes after the file's own and wins.
  const auto take = [&kept](const std::string& line) {
    const size_t semicolon = line.find(';');
    // The whole text after the number is replaced, not tag by tag: "E00001234;A;B" followed by
    // "M00001234;C;" ends as "E00001234;C;".
    kept = semicolon == std::string::npos ? std::string() : line.substr(semicolon + 1);
  };
  MergeSortedRecords(read + old, take, take, [&](int32_t number) {
    char head[24];
    snprintf(head, sizeof head, "E%08ld;", static_cast<long>(number));
    out.Write(head + kept.substr(0, kept.find_first_of("\r\n")) + "\r\n");
    ++written;
  });
  if (!out.Commit()) {
    Tell(tags, "Uuden tunnistenumerotiedoston tekeminen ei onnistu !!");
    return -1;
  }
  char text[96];
  snprintf(text, sizeof text, "P\xe4ivitettyj\xe4 tunnistenumerorivej\xe4 on nyt %d kappaletta", written);
  Tell(text, tags);
  return written;
}

namespace {

struct TagFile {
  std::FILE* file = nullptr;
};
// Hands out the one shared holder and opens nothing itself; FindLicenceByTag opens the file on
// demand.
TagFile& OpenTagFile() {
  static TagFile tagFile;
  return tagFile;
}

// The next tag of a line from `at`: blanks skipped, up to ';' or the end; `more` tells
// whether a ';' ended it.
std::string NextTag(const std::string& line, size_t* at, bool* more) {
  // In "E00001234;12 34;56" a start at 10 gives "1234", sets `more` and moves `at` to 16; the next
  // call gives "56" with `more` false and `at` beyond the end.
  std::string tag;
  size_t k = *at;
  while (k < line.size() && line[k] != ';') {
    if (line[k] != ' ') tag += line[k];
    ++k;
  }
  *more = k < line.size();
  *at = k + 1;
  return tag;
}

}  // namespace

void CloseTagFile() {
  TagFile& t = OpenTagFile();
  if (t.file) std::fclose(t.file);
  t.file = nullptr;
}

// Returns the licence number of the first line that holds the tag in either of its two places, -1
// when there is no file or no match, and -2 on a line without a separator. Blanks are dropped from
// the file's tags, so a `tag` with blanks in it matches nothing.
int32_t FindLicenceByTag(std::string_view tag) {
  TagFile& t = OpenTagFile();
  if (!t.file) {
    const std::string path = Setting("Tunnisteet", "Kilpailijat", "tunnisteet.csv");
    t.file = std::fopen(path.c_str(), "rb");
    if (!t.file) {
      Tell(path, "Tunnistetiedostoa ei ole ollut k\xe4yt\xf6ss\xe4");
      return -1;
    }
  }
  // The file stays open after a hit, so each search must start again from the top.
  std::rewind(t.file);
  char buffer[kRecordLength + 2];
  while (std::fgets(buffer, sizeof buffer, t.file)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A line too short for a letter, eight digits and a separator ends the search as if it were
    // the end of the file.
    if (line.size() < 10) break;
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) return -2;
    size_t at = semicolon + 1;
    bool more = false;
    if (NextTag(line, &at, &more) == tag) return NumberOf(line);
    if (more && NextTag(line, &at, &more) == tag) return NumberOf(line);
  }
  // Closing after a miss makes the next lookup open the file afresh.
  CloseTagFile();
  return -1;
}

}  // namespace tikora
