// The licence database and club-name files: block reads, the bisection by number and
// the resumable scans by club and by name.
#include "registration/licence_db.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;

namespace {

// Shorter lines are malformed to the bisection and end a scan by club or by name. The minimum also
// guarantees that the number readers can take their digits from character 1 on without the substr
// throwing.
constexpr int kMinLineLength = 15;
constexpr int kFieldWidthName = 32;
constexpr int kFieldWidthClub = 36;

std::string IniFile() { return WorkFilePath("Tikora.ini"); }

std::string ResolvePath(const std::string& setting) {
  const std::string native = NativePath(setting);
  if (!native.empty() && native[0] == '/') return native;
  return WorkFilePath(native);
}

// Within a session only the first failure shows a box. Outside one every failure does, since
// missingTold counts only together with inSession.
void Tell(const std::string& path, const char* caption) {
  LicenceDbState& s = LicenceDb();
  if (s.inSession && s.missingTold) return;
  s.missingTold = true;
  MessageBox(s.owner ? s.owner : MainWindow(), path, caption, MB_OK | MB_ICONEXCLAMATION);
}

void ReadColumnSettings() {
  LicenceDbState& s = LicenceDb();
  s.fisField = ProfileGetInt("Lisenssit", "FIScode", -1, IniFile());
  s.tagField = ProfileGetInt("Lisenssit", "Tagi", -1, IniFile());
}

// Only whole blocks count: 1300 bytes give 2. The file is left positioned at its end, so a reader
// has to seek first, as ReadLineAt and ProbeOffset do.
long BlocksOf(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(f);
  return size < 0 ? 0 : size / kLicenceBlockSize;
}

// An open file is reused, so a caller may ask before every look-up. The mode is binary because
// line offsets are counted in bytes and compared with ftell.
bool OpenDb() {
  LicenceDbState& s = LicenceDb();
  if (s.db) return true;
  const std::string path = LicenceDbPath();
  s.db = std::fopen(path.c_str(), "rb");
  if (!s.db) {
    s.fisField = s.tagField = -1;
    Tell(path, "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4");
    return false;
  }
  s.dbBlocks = BlocksOf(s.db);
  ReadColumnSettings();
  return true;
}

bool OpenClubs() {
  LicenceDbState& s = LicenceDb();
  if (s.clubs) return true;
  const std::string path = ClubFilePath();
  s.clubs = std::fopen(path.c_str(), "rb");
  if (!s.clubs) {
    // Told every time: the scan goes on without club names.
    MessageBox(s.owner ? s.owner : MainWindow(), path, "Tiedostoa ei ole", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  s.clubBlocks = BlocksOf(s.clubs);
  return true;
}

void CloseClubs() {
  LicenceDbState& s = LicenceDb();
  if (s.clubs) std::fclose(s.clubs);
  s.clubs = nullptr;
  s.clubBlocks = 0;
}

// The line at `offset` without its end, at most 255 characters kept (a longer line is
// read to its end all the same, so the next offset is always past it). The offset after
// the line, or -1 when nothing is left.
long ReadLineAt(std::FILE* f, long offset, std::string* line) {
  line->clear();
  // A scan that goes on from the offset last returned is already in place and skips the seek. A
  // file moved by a probe or by BlocksOf is brought back here.
  if (std::ftell(f) != offset && std::fseek(f, offset, SEEK_SET) != 0) return -1;
  int c = 0;
  long next = offset;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    ++next;
    if (c == '\n') break;
    if (static_cast<int>(line->size()) < kLicenceLineMax) line->push_back(static_cast<char>(c));
  }
  // An empty line still consumed its line end and returns an offset with empty text; only reading
  // nothing means the end. A last line without a line end is therefore still delivered.
  if (!any) return -1;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return next;
}

// Fields of a line, 1-based. A quoted field runs to its closing quote; what follows it
// up to the separator is dropped.
struct Field {
  std::string_view text;
  bool quoted = false;
  bool present = false;
};

// The line is walked from its start on each call. In T1;"a;b"z;5 field 2 is a;b, quoted, with the
// z dropped, and field 3 is 5: the separator inside the quotes does not count. The text is a view
// into the line and lives no longer than it.
Field GetField(std::string_view line, int n) {
  size_t at = 0;
  for (int k = 1; k <= n; ++k) {
    // After a trailing separator `at` equals the size, which is still a field: in "a;" field 2 is
    // present and empty, while field 3 is absent.
    if (at > line.size()) return {};
    Field f;
    f.present = true;
    size_t end = 0;
    if (at < line.size() && line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      f.quoted = true;
      // An unclosed quote takes the rest of the line, so no separator is found after it and all
      // later fields are absent.
      const size_t stop = close == std::string_view::npos ? line.size() : close;
      f.text = line.substr(at + 1, stop - at - 1);
      end = line.find(';', stop);
    } else {
      end = line.find(';', at);
      f.text = line.substr(at, (end == std::string_view::npos ? line.size() : end) - at);
    }
    if (k == n) return f;
    if (end == std::string_view::npos) return {};
    at = end + 1;
  }
  return {};
}

// At most N - 1 characters are copied, so the last byte stays zero whatever the text. With `pad`
// blanks follow up to the width: "H21" at width 6 becomes "H21", three blanks and the zero.
template <size_t N>
void CopyTerminated(std::array<char, N>& dest, std::string_view text, size_t width, bool pad) {
  dest.fill(0);
  const size_t n = std::min({text.size(), width, N - 1});
  // A field missing from a short line has no text at all, not even a pointer.
  if (n > 0) std::memcpy(dest.data(), text.data(), n);
  if (pad)
    for (size_t i = n; i < std::min(width, N - 1); ++i) dest[i] = ' ';
}

// The whole array is text and blanks with no terminating zero, so readers must go by the array's
// size.
template <size_t N>
void CopyPadded(std::array<char, N>& dest, std::string_view text) {
  dest.fill(' ');
  if (!text.empty()) std::memcpy(dest.data(), text.data(), std::min(text.size(), N));
}

unsigned char FoldAZ(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// The number starts after the line's letter. The conversion stops at the first non-digit, so
// "T1234;H21;..." passes "1234;H21" and yields 1234.
uint32_t LicenceNumberOf(std::string_view line) {
  return static_cast<uint32_t>(std::strtoul(std::string(line.substr(1, 8)).c_str(), nullptr, 10));
}
uint32_t ClubNumberOf(std::string_view line) {
  return static_cast<uint32_t>(std::atoi(std::string(line.substr(1, 6)).c_str()));
}

// The length is tested first so that line[0] exists and the number functions have characters to
// read.
bool ValidLine(std::string_view line, char letter) {
  return static_cast<int>(line.size()) >= kMinLineLength && line[0] == letter;
}

// What differs between the database and the club file: the letter its lines begin with and how
// their number is read. SearchSorted needs the lines in ascending order of that number.
struct SortedFile {
  std::FILE* file;
  long blocks;
  char letter;
  uint32_t (*numberOf)(std::string_view);
};

// The offset of the probe line of block n: the file's first line for block 0, else the
// first line that begins after the first line end within the block. -1 when the block
// holds none (past the end of the file); -3 on a read error.
long ProbeOffset(const SortedFile& f, long block) {
  if (block == 0) return 0;
  char buffer[kLicenceBlockSize];
  // A block usually begins in the middle of a line. If block 2, at byte 1024, has its line end at
  // indexes 40 and 41, the probe line starts at 1024 + 42 = 1066.
  if (std::fseek(f.file, block * kLicenceBlockSize, SEEK_SET) != 0) return -3;
  const size_t got = std::fread(buffer, 1, sizeof buffer, f.file);
  // The last block normally reads short, which is no error, so ferror decides and not the count.
  if (std::ferror(f.file)) return -3;
  const int start = FindNextLineInBlock(buffer, static_cast<int>(got), true);
  return start < 0 ? -1 : block * kLicenceBlockSize + start;
}

// Bisection over the blocks, then a forward scan from the line after the last probe.
// Every probe either ends the search or narrows low..high, so it always ends. A block
// without a probe line (the file's tail) counts as lying above the number sought.
// 0 found (line in `found`), 2 not there, -1 malformed line or end of file, -3 read error.
int SearchSorted(const SortedFile& f, uint32_t sought, std::string* found) {
  // With 5 blocks the first probe is block 2 and high is 4. If every probe lies below the number,
  // blocks 2 and 3 are probed, the midpoint stays at 3 and the forward scan covers the rest of the
  // file, the tail included.
  const long middle = f.blocks / 2;
  long low = 0, high = 2 * middle, current = middle;
  long afterProbe = 0;
  for (;;) {
    const long probe = ProbeOffset(f, current);
    if (probe == -3) return -3;
    if (probe >= 0) {
      const long next = ReadLineAt(f.file, probe, found);
      if (next < 0 || !ValidLine(*found, f.letter)) return -1;
      const uint32_t number = f.numberOf(*found);
      if (number == sought) return 0;
      if (number < sought) {
        // afterProbe moves only past a line whose number is too small, so the line sought can
        // never lie before it. It stays 0 when no probe was below the number.
        low = current;
        afterProbe = next;
      } else {
        high = current;
      }
    } else {
      high = current;
    }
    const long following = (low + high) / 2;
    // The midpoint rounds down, so once low and high are neighbours it stays on low and the blocks
    // can narrow no further.
    if (following == current) break;
    current = following;
  }
  for (long at = afterProbe;;) {
    at = ReadLineAt(f.file, at, found);
    if (at < 0 || !ValidLine(*found, f.letter)) return -1;
    const uint32_t number = f.numberOf(*found);
    if (number == sought) return 0;
    // The order of the file makes the first larger number proof of absence. A number beyond the
    // last line meets the end of the file instead and gives -1, not 2.
    if (number > sought) return 2;
  }
}

// GuessClassBySexAge compares with N and M, so the category's letter is folded before that call.
// Letters not listed pass unchanged.
char NormalisedSex(char c) {
  if (c == 'D' || c == 'F') return 'N';
  if (c == 'H' || c == 'P') return 'M';
  return c;
}

// Fails with -1 without a second field and -2 without a third. By then the licence is already set
// and both codes cleared, so the record is usable only on 0.
int ParseNumberLine(std::string_view line, uint32_t licence, LicenceRecord* out) {
  const LicenceDbState& s = LicenceDb();
  out->fisCode.fill(0);
  out->tag.fill(0);
  out->licence = licence;
  const Field category = GetField(line, 2);
  if (!category.present) return -1;
  const Field year = GetField(line, 3);
  if (!year.present) return -2;
  out->sex = NormalisedSex(category.text.empty() ? ' ' : category.text[0]);
  // Three characters are kept and blanks fill up to six, so "H21E" is stored as "H21" and three
  // blanks.
  CopyTerminated(out->category, category.text.substr(0, 3), 6, true);
  out->birthYear = static_cast<int16_t>(std::atoi(std::string(year.text).c_str()));
  // Class 1 is the answer when none fits. A negative year leaves suggestedClass as the caller
  // passed it.
  if (out->birthYear >= 0) out->suggestedClass = static_cast<int16_t>(GuessClassBySexAge(out->sex, out->birthYear, 1));
  CopyTerminated(out->name, GetField(line, 4).text, kFieldWidthName, false);
  CopyTerminated(out->club, GetField(line, 5).text, kFieldWidthClub, false);
  // Columns count from 1, so -1 or 0 in the settings turns one off. A line too short for the
  // column keeps the zero bytes set above.
  if (s.fisField >= 1) {
    const Field fis = GetField(line, s.fisField);
    if (fis.present) CopyPadded(out->fisCode, fis.text);
  }
  if (s.tagField >= 1) {
    const Field tag = GetField(line, s.tagField);
    if (tag.present) CopyPadded(out->tag, tag.text);
  }
  return 0;
}

// Position 0 begins a scan afresh from the start of the file.
bool BeginScan(long position) {
  if (position == 0) CloseLicenceDb();
  if (!OpenDb()) return false;
  ReadColumnSettings();
  return true;
}

char FirstLetter(std::string_view categoryField) { return categoryField.empty() ? ' ' : categoryField[0]; }

// With the pattern "*de" and `prefix`, the name "Abc Def" is compared from "Def" on and matches
// regardless of case. A name without a blank never matches such a pattern.
bool NameMatches(std::string_view name, std::string_view pattern, bool prefix) {
  std::string_view compared = name;
  std::string_view wanted = pattern;
  if (!wanted.empty() && wanted[0] == '*') {
    wanted.remove_prefix(1);
    const size_t blank = name.find(' ');
    if (blank == std::string_view::npos) return false;
    compared = name.substr(blank + 1);
  }
  if (compared.size() < wanted.size()) return false;
  if (!Cp1252EqualNoCase(compared.substr(0, wanted.size()), wanted)) return false;
  return prefix || name.size() <= pattern.size() + 1;
}

}  // namespace

// The files are closed before the state is overwritten, as the handles would otherwise be lost.
// Session, owner and columns return to their defaults too.
void LicenceDbState::Reset() {
  if (db) std::fclose(db);
  if (clubs) std::fclose(clubs);
  *this = LicenceDbState{};
}

LicenceDbState& LicenceDb() {
  static LicenceDbState state;
  return state;
}

std::string LicenceDbPath() {
  return ResolvePath(ProfileGetString("Lisenssit", "Kilpailijat", "LISENSSI.DAT", IniFile()));
}

std::string ClubFilePath() { return ResolvePath(ProfileGetString("Lisenssit", "Seurat", "SEUNIMET.TXT", IniFile())); }

// May be called when nothing is open. The club file and the session stay as they are, and the next
// look-up reopens the database.
void CloseLicenceDb() {
  LicenceDbState& s = LicenceDb();
  if (s.db) std::fclose(s.db);
  s.db = nullptr;
  s.dbBlocks = 0;
  s.fisField = s.tagField = -1;
}

// Sessions do not nest: a second begin replaces the owner, and the first end closes the session
// for both.
void BeginLicenceDbSession(Hwnd owner) {
  LicenceDbState& s = LicenceDb();
  s.inSession = true;
  s.missingTold = false;
  s.owner = owner;
}

void EndLicenceDbSession() {
  CloseLicenceDb();
  LicenceDbState& s = LicenceDb();
  s.inSession = false;
  s.missingTold = false;
  s.owner = 0;
}

int FindLicenceRecord(uint32_t licence, LicenceRecord* out) {
  if (!OpenDb()) return -1;
  LicenceDbState& s = LicenceDb();
  std::string line;
  const int r = SearchSorted({s.db, s.dbBlocks, 'T', LicenceNumberOf}, licence, &line);
  // A failure closes the database so that the next look-up starts from a fresh open. The result 2
  // is an ordinary answer and keeps it open.
  if (r < 0) {
    CloseLicenceDb();
    return r;
  }
  if (r != 0) return r;
  const int parsed = ParseNumberLine(line, licence, out);
  if (parsed < 0) CloseLicenceDb();
  return parsed;
}

int FindClubName(int club, std::string* line) {
  if (!OpenClubs()) return -1;
  LicenceDbState& s = LicenceDb();
  const int r = SearchSorted({s.clubs, s.clubBlocks, 'S', ClubNumberOf}, static_cast<uint32_t>(club), line);
  if (r < 0) CloseClubs();
  // Found is 1 here, unlike the 0 of FindLicenceRecord. On other results `line` may hold the last
  // line read, so test for 1 before using it.
  return r == 0 ? 1 : r;
}

long FindLicenceRecordByClub(std::string_view club, LicenceRecord* out, long position) {
  if (!BeginScan(position)) return -1;
  std::FILE* f = LicenceDb().db;
  std::string line;
  for (long at = position;;) {
    const long next = ReadLineAt(f, at, &line);
    if (next < 0 || static_cast<int>(line.size()) < kMinLineLength) {
      CloseLicenceDb();
      return -1;
    }
    at = next;
    const Field clubField = GetField(line, 5);
    // This return leaves the database open, while the end of the scan closes it.
    if (!clubField.present) return -2;
    std::array<char, kFieldWidthClub> padded;
    CopyPadded(padded, clubField.text);
    // Only the caller's characters are compared, so "ABC" also finds "ABCD". Padded with blanks to
    // 36 it finds "ABC" alone. Case is ignored for a to z only; other letters must be the same
    // byte.
    const size_t n = std::min(club.size(), padded.size());
    bool same = club.size() <= padded.size();
    for (size_t i = 0; same && i < n; ++i)
      same = FoldAZ(static_cast<unsigned char>(padded[i])) == FoldAZ(static_cast<unsigned char>(club[i]));
    if (!same) continue;
    // The raw first letter is stored, not folded to N or M as in a look-up by number. Category,
    // suggested class and codes keep what the record held before.
    out->sex = FirstLetter(GetField(line, 2).text);
    out->licence = LicenceNumberOf(line);
    out->birthYear = static_cast<int16_t>(std::atoi(std::string(GetField(line, 3).text).c_str()));
    CopyTerminated(out->name, GetField(line, 4).text, kFieldWidthName, true);
    CopyTerminated(out->club, clubField.text, kFieldWidthClub, true);
    return next;
  }
}

long FindLicenceRecordByName(std::string_view pattern, LicenceRecord* out, long position, int latestYear,
                             bool prefix) {
  if (!BeginScan(position)) return -1;
  std::string line;
  for (long at = position;;) {
    const long next = ReadLineAt(LicenceDb().db, at, &line);
    if (next < 0 || static_cast<int>(line.size()) < kMinLineLength) {
      CloseLicenceDb();
      return -1;
    }
    at = next;
    const std::string_view fullName = GetField(line, 4).text.substr(0, kFieldWidthName);
    std::string_view name = fullName;
    // A leading '*' in the stored name is skipped for matching, yet the record receives the name
    // with it.
    if (!name.empty() && name[0] == '*') name.remove_prefix(1);
    name = name.substr(0, std::min<size_t>(name.size(), kFieldWidthName));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const int year = std::atoi(std::string(GetField(line, 3).text).c_str());
    if (year > latestYear || !NameMatches(name, pattern, prefix)) continue;

    out->birthYear = static_cast<int16_t>(year);
    const Field clubField = GetField(line, 5);
    // A quoted club field is the name itself. An unquoted one is a club number, and the name comes
    // from field 3 of its club line; when that look-up fails, out->club keeps its old content.
    if (clubField.quoted) {
      CopyTerminated(out->club, clubField.text, kFieldWidthClub, false);
    } else if (clubField.present) {
      std::string clubLine;
      const int number = std::atoi(std::string(clubField.text.substr(0, 6)).c_str());
      if (FindClubName(number, &clubLine) == 1) CopyTerminated(out->club, GetField(clubLine, 3).text, kFieldWidthClub, false);
    }
    const Field category = GetField(line, 2);
    out->sex = FirstLetter(category.text);
    CopyTerminated(out->category, category.text, 6, false);
    out->licence = LicenceNumberOf(line);
    CopyTerminated(out->name, fullName, kFieldWidthName, false);
    // Passing this position back continues with the line after the match, so repeated calls walk
    // through all matches.
    return next;
  }
}

std::string_view LicenceLineField(std::string_view line, int n, bool* present, bool* quoted) {
  const Field f = GetField(line, n);
  if (present) *present = f.present;
  if (quoted) *quoted = f.quoted;
  return f.text;
}

}  // namespace tikora
