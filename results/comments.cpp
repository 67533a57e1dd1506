#include "results/comments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "services/app_state.h"
#include "results/list_line.h"
#include "results/print_layer.h"

namespace tikora {

namespace {

constexpr int kValueWidth = 255;
constexpr size_t kClassCodeWidth = 6;
constexpr std::string_view kSeparator = "\\;";

std::string ClassCode(int cls) {
  const ClassRecord& c = ClassAt(cls);
  char code[8] = {};
  int n = CopyField(code, c.code.data(), static_cast<int>(c.code.size()));
  return std::string(code, static_cast<size_t>(std::max(n, 0)));
}

std::string Value(std::string_view section, const std::string& key) {
  std::string v = platform::ProfileGetString(section, key, "", CommentFile().fileName);
  if (v.size() > kValueWidth) v.resize(kValueWidth);
  return v;
}

std::vector<std::string> Keys(std::string_view section) {
  FixCommentFileName();
  if (CommentFile().fileName.empty()) return {};
  return platform::ProfileKeys(section, CommentFile().fileName);
}

// The section's lines from one read of the file, each value whole.
std::vector<std::pair<std::string, std::string>> StoredLines(std::string_view section) {
  FixCommentFileName();
  if (CommentFile().fileName.empty()) return {};
  for (auto& [name, lines] : platform::ProfileAllSections(CommentFile().fileName))
    if (platform::Cp1252EqualNoCase(name, section)) return std::move(lines);
  return {};
}

// The same, each value as Value() gives it.
std::vector<std::pair<std::string, std::string>> Lines(std::string_view section) {
  std::vector<std::pair<std::string, std::string>> lines = StoredLines(section);
  for (auto& line : lines)
    if (line.second.size() > kValueWidth) line.second.resize(kValueWidth);
  return lines;
}

// A value as the file gives it back (the blanks around it and enclosing quotes dropped,
// within the width read), which is what the other workstations get and write: stored so,
// the file here is the same as theirs.
std::string AsReadBack(std::string_view text) {
  std::string value(text);
  for (;;) {
    std::string_view v = value;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    std::string next(v.substr(0, kValueWidth));
    if (next == value) return value;
    value = std::move(next);
  }
}

std::string Upper(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(platform::Cp1252ToUpper(static_cast<unsigned char>(c)));
  return out;
}

// When the file was last written (ticks of the file clock); 0 when it is not there.
long long LastWritten(const std::string& file) {
  std::error_code error;
  const auto at = std::filesystem::last_write_time(platform::NativePath(file), error);
  return error ? 0 : static_cast<long long>(at.time_since_epoch().count());
}

// Before a section is written: what the other workstations have of it, unless it was
// written already since the last sweep.
void NoteWrite(std::string_view section) {
  CommentFileData& f = CommentFile();
  if (f.writtenFile != f.fileName) {
    f.written.clear();
    f.writtenFile = f.fileName;
    f.writtenFileTime = LastWritten(f.fileName);
  }
  f.written.emplace(Upper(section), section);
  if (f.givenFile != f.fileName) {
    f.given.clear();
    f.givenFile = f.fileName;
  }
  for (const CommentSection& s : f.given)
    if (s.name == section) return;
  f.given.push_back({std::string(section), Lines(section)});
}

void DeleteSection(std::string_view section) {
  FixCommentFileName();
  if (CommentFile().fileName.empty()) return;
  NoteWrite(section);
  platform::ProfileWriteString(section, std::nullopt, std::nullopt, CommentFile().fileName);
}

// A section of a class or a competitor is named by a class code, at most six
// characters, with '-' and the bib for a competitor. A longer name is a section of the
// competition's own, the race information the FIS outputs keep here.
bool OfClassOrCompetitor(std::string_view section) {
  return section.substr(0, section.find('-')).size() <= kClassCodeWidth;
}

// The competitor (or else the class) whose comment the section is: `index` the
// competitor, or -1 with `cls` the class; -1 and -1 when the competitor is no longer
// there under that class and bib (moved or deleted: its record counted the change).
void SectionOwner(const std::string& section, int* index, int* cls) {
  *index = -1;
  *cls = 0;
  if (!OfClassOrCompetitor(section)) return;
  const size_t dash = section.find('-');
  const int k = FindClassByCode(section.substr(0, dash));
  *cls = k > 0 ? k : 0;
  if (dash == std::string::npos) return;
  *cls = -1;
  if (k < 1) return;
  const int bib = atoi(section.c_str() + dash + 1);
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == k && CompetitorAt(i).bib == bib) {
      *index = i;
      return;
    }
}

// Whether any line of the section has text: what the comment marks stand for.
bool SectionHoldsText(std::string_view section) {
  for (const std::string& key : Keys(section))
    if (!Value(section, key).empty()) return true;
  return false;
}

// Where a section stands in the file: the competition's own sections first, by name;
// then by class code, a class's own section before those of its competitors, which
// follow in the order of their bibs. Names differing only in case are one section. So
// the same sections stand in the same order at every workstation, whatever order their
// writes came in.
std::string SectionOrderKey(std::string_view section) {
  std::string key;
  const auto upper = [&key](std::string_view text) {
    for (char c : text) key += static_cast<char>(platform::Cp1252ToUpper(static_cast<unsigned char>(c)));
  };
  if (!OfClassOrCompetitor(section)) {
    key = "0";
    upper(section);
    return key;
  }
  const size_t dash = section.find('-');
  key = "1";
  upper(section.substr(0, dash));
  key += '\0';  // "H2" and its competitors before "H21"
  if (dash == std::string_view::npos) return key;
  const std::string_view bib = section.substr(dash + 1);
  if (!bib.empty() && std::all_of(bib.begin(), bib.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::string_view digits = bib;
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    // A bib of fewer digits is the smaller one.
    char width[8];
    snprintf(width, sizeof width, "1%05zu", std::min<size_t>(digits.size(), 99999));
    key += width;
    key += digits;
  } else {
    key += '2';
  }
  // "H21-012" and "H21-12" are two sections: their names tell them apart.
  key += '\0';
  upper(bib);
  return key;
}

// Line `key` (in any case) takes the text; a new key comes last.
void SetLine(std::vector<std::pair<std::string, std::string>>* lines, const std::string& key, std::string text) {
  const auto at = std::find_if(lines->begin(), lines->end(),
                               [&key](const auto& line) { return platform::Cp1252EqualNoCase(line.first, key); });
  if (at != lines->end())
    at->second = std::move(text);
  else
    lines->emplace_back(key, std::move(text));
}

// The section holds just these lines, in one write of the file that stands whole or not
// at all, in its place among the others.
bool WriteSectionWhole(std::string_view section, const std::vector<std::pair<std::string, std::string>>& lines) {
  NoteWrite(section);
  return platform::ProfileWriteSection(section, lines, CommentFile().fileName, SectionOrderKey);
}

std::string Trimmed(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  size_t start = 0;
  while (start < end && text[start] == ' ') ++start;
  return std::string(text.substr(start, end - start));
}

void SetCommentMark(int competitor, bool marked) {
  uint32_t& flags = CompetitorAt(competitor).flags;
  flags = marked ? (flags | kFlagHasComment) : (flags & ~kFlagHasComment);
}

// The section the competitor's comment is kept under (its class code and bib); empty
// for one of no class.
std::string SectionOf(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  if (c.classIndex < 1 || c.classIndex >= Event().MaxClasses()) return {};
  return ClassCode(c.classIndex) + "-" + std::to_string(c.bib);
}

// The comment marks follow the comments held: a competitor is marked exactly when the
// section of its class and bib holds text (of the records sharing a bib, a relay team's,
// the first in the table, which a received comment marks too). Nothing else decides it
// (no record of another workstation, no move, no journal given back), and it is worked
// out again wherever it can change: at each sweep of found changes, for the bibs a
// competitor left or came to (a draw, a sheet, a received move, a clash; a new one; the
// table shifted under it), a competitor marked otherwise since, and every section
// written since; and for every competitor once the comments file is another or the
// competition was read in again (an open, a rescue, a network copy). Every workstation
// that holds the same comments ends with the same marks, whatever order the changes
// came in. Without a comments file nothing is known of the comments: the marks stay.
class CommentMarks final : public CompetitorIndexStore {
 public:
  void OnCompetitorDeleted(int index) override {
    if (index >= 0 && static_cast<size_t>(index) < for_.size()) for_.erase(for_.begin() + index);
  }
  void OnEventReset() override { Forget(); }
  void Forget() {
    for_.clear();
    file_.clear();
  }

  // `compared`: the only competitors that may have changed since the last call (null: any).
  void Follow(const std::vector<CommentSection>& written, const std::vector<int>* compared) {
    const std::string& file = CommentFile().fileName;
    if (file.empty()) return;
    RegisterIndexStore(this);  // again after an event reset ended the registration
    const int count = std::max(Event().CompetitorCount(), 0);
    if (file != file_) {
      file_ = file;
      MarkAll(count);
      return;
    }
    // The bibs (class and bib) whose marks are worked out again.
    std::set<std::pair<int, int>> touched;
    for (const CommentSection& s : written) {
      const size_t dash = s.name.find('-');
      if (!OfClassOrCompetitor(s.name) || dash == std::string::npos) continue;
      const int cls = FindClassByCode(s.name.substr(0, dash));
      if (cls >= 1) touched.insert({cls, atoi(s.name.c_str() + dash + 1)});
    }
    const auto look = [&](int i) {
      Place& was = for_[static_cast<size_t>(i)];
      if (was == For(i)) return;
      touched.insert({std::get<0>(was), std::get<1>(was)});
      touched.insert({CompetitorAt(i).classIndex, CompetitorAt(i).bib});
      was = For(i);
    };
    // After a received record of one class's competitors only they are looked at: what
    // it costs does not grow with the table.
    if (compared && for_.size() == static_cast<size_t>(count)) {
      for (int i : *compared)
        if (i >= 0 && i < count) look(i);
    } else {
      for_.resize(static_cast<size_t>(count), {-1, 0, false});
      for (int i = 0; i < count; ++i) look(i);
    }
    if (touched.empty()) return;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < count; ++i) {
      const std::pair<int, int> bib{CompetitorAt(i).classIndex, CompetitorAt(i).bib};
      if (!touched.count(bib)) continue;
      const std::string section = SectionOf(i);
      if (section.empty()) continue;
      SetCommentMark(i, seen.insert(bib).second && SectionHoldsText(section));
      for_[static_cast<size_t>(i)] = For(i);
    }
  }

 private:
  // The class and bib, and the mark as it was worked out: a mark set since by anything
  // else (a record of another workstation, a file carried in) is worked out again.
  using Place = std::tuple<int, int, bool>;
  static Place For(int i) {
    const Competitor& c = CompetitorAt(i);
    return {c.classIndex, c.bib, (c.flags & kFlagHasComment) != 0};
  }

  // The file is read once: the sections holding text.
  void MarkAll(int count) {
    std::set<std::string> held, seen;
    for (const auto& [section, lines] : platform::ProfileAllSections(file_))
      if (OfClassOrCompetitor(section) && section.find('-') != std::string::npos &&
          std::any_of(lines.begin(), lines.end(), [](const auto& line) { return !line.second.empty(); }))
        held.insert(Upper(section));
    for_.assign(static_cast<size_t>(count), {-1, 0, false});
    for (int i = 0; i < count; ++i) {
      const std::string section = Upper(SectionOf(i));
      if (!section.empty()) SetCommentMark(i, seen.insert(section).second && held.count(section) > 0);
      for_[static_cast<size_t>(i)] = For(i);
    }
  }

  std::vector<Place> for_;  // by competitor
  std::string file_;        // the comments file they were worked out from
};

CommentMarks& Marks() {
  static CommentMarks* marks = new CommentMarks;
  return *marks;
}

}  // namespace

CommentFileData& CommentFile() {
  static CommentFileData file;
  return file;
}

void FixCommentFileName() {
  CommentFileData& f = CommentFile();
  // The program's own main window unless another was given; a name set by hand stays.
  platform::Hwnd window = f.mainWindow;
  if (!window && (f.fileName.empty() || f.followsMainWindow)) {
    window = MainWindow();
    f.followsMainWindow = window != 0;
  }
  if (!window) return;
  std::string title = platform::GetWindowText(window);
  std::string name;
  f.fileName = MakeSiblingFileName(title, &name, std::nullopt, ".txt") == 0 ? name : std::string();
}

std::string CommentLineText(std::string_view section, const std::string& key) {
  FixCommentFileName();
  return CommentFile().fileName.empty() ? std::string() : Value(section, key);
}

bool CommentLineHeld(std::string_view section, const std::string& key) {
  const std::vector<std::string> keys = Keys(section);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool CommentSectionHeld(std::string_view section) {
  FixCommentFileName();
  return !CommentFile().fileName.empty() && !Keys(section).empty();
}

int MakeCommentSection(std::string* section, int cls, int competitor) {
  if (cls < 0) return -1;
  // Another competition may have been opened or the file saved under a new name.
  FixCommentFileName();
  *section = ClassCode(cls);
  if (competitor >= 0) *section += "-" + std::to_string(CompetitorAt(competitor).bib);
  return static_cast<int>(section->size()) + 1;
}

int OutputComments(int target, std::string_view section) {
  int lines = 0;
  for (const std::string& key : Keys(section)) {
    WriteTargetLine(target, Value(section, key));
    ++lines;
  }
  if (target != -1 && lines > 0) WriteTargetLine(target, "");
  return lines;
}

int CopyCommentSection(std::string_view newSection, std::string_view oldSection) {
  const std::vector<std::pair<std::string, std::string>> old = Lines(oldSection);
  if (old.empty()) return 0;
  // Every key of the old section over those of the new one, the others kept: one write.
  std::vector<std::pair<std::string, std::string>> lines = StoredLines(newSection);
  // Under its new name a line is sent in a record of another length.
  for (const auto& [key, text] : old) SetLine(&lines, key, CommentLineAsPeersHoldIt(newSection, key, text));
  WriteSectionWhole(newSection, lines);
  return static_cast<int>(old.size());
}

std::string CommentLineAsPeersHoldIt(std::string_view section, std::string_view key, std::string_view text) {
  // The record: "W", the section, "\;", the key, "\;" and what fits of the text, its
  // control characters blank and its trailing blanks gone.
  const size_t head = 1 + section.size() + kSeparator.size() + key.size() + kSeparator.size();
  std::string line(text.substr(0, head < kCommentRecordRoom ? kCommentRecordRoom - head : 0));
  if (line.empty()) return line;
  line.resize(static_cast<size_t>(BlankControls(line.data(), static_cast<int>(line.size()))));
  if (line == " ") line.clear();
  return AsReadBack(line);
}

bool CommentSectionHoldsText(std::string_view section) { return SectionHoldsText(section); }

bool ReplaceCommentLines(std::string_view section, const std::vector<std::string>& lines) {
  FixCommentFileName();
  if (CommentFile().fileName.empty()) return false;
  // Kept as the peers will hold it, so that both sides have the same.
  std::vector<std::pair<std::string, std::string>> stored;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string key = std::to_string(k + 1);
    std::string text = CommentLineAsPeersHoldIt(section, key, lines[k]);
    stored.emplace_back(std::move(key), std::move(text));
  }
  return WriteSectionWhole(section, stored);
}

bool WriteCommentFileSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& lines) {
  FixCommentFileName();
  if (CommentFile().fileName.empty() || section.empty()) return false;
  // Kept as the peers will hold it, as a comment's lines are.
  std::vector<std::pair<std::string, std::string>> stored;
  for (const auto& [key, text] : lines) stored.emplace_back(key, CommentLineAsPeersHoldIt(section, key, text));
  if (Lines(section) == stored) return true;
  return WriteSectionWhole(section, stored);
}

bool WriteCommentFileValue(std::string_view section, std::string_view key, std::optional<std::string_view> text) {
  std::vector<std::pair<std::string, std::string>> lines = Lines(section);
  // Keys are the same in any case, as in every profile file.
  const auto at = std::find_if(lines.begin(), lines.end(), [key](const auto& line) {
    return line.first.size() == key.size() &&
           std::equal(key.begin(), key.end(), line.first.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
  if (!text) {
    if (at != lines.end()) lines.erase(at);
  } else if (at != lines.end()) {
    at->second = std::string(*text);
  } else {
    lines.emplace_back(std::string(key), std::string(*text));
  }
  return WriteCommentFileSection(section, lines);
}

void FindCommentChanges(std::vector<FoundChange>* found, const std::vector<int>* compared) {
  CommentFileData& f = CommentFile();
  std::vector<CommentSection> given;
  given.swap(f.given);
  FixCommentFileName();
  // Written in a file that is no longer the competition's: nothing of it to compare.
  if (f.givenFile != f.fileName) given.clear();
  // The marks as the comments held now say, before anything goes: they are no change of
  // their own (each workstation works them out from the comments it holds).
  Marks().Follow(given, compared);
  for (const CommentSection& before : given) {
    const std::vector<std::pair<std::string, std::string>> now = Lines(before.name);
    if (now == before.lines) continue;
    FoundChange change;
    SectionOwner(before.name, &change.index, &change.aux);
    change.section = before.name;
    // The peers drop the old lines first: a comment grown shorter loses its tail.
    change.kind = FoundChange::CommentCleared;
    found->push_back(change);
    change.kind = FoundChange::CommentLine;
    for (const auto& [key, text] : now) {
      change.line = key;
      change.text = text;
      found->push_back(change);
    }
  }
}

void TakeCommentsAsKnown() {
  CommentFile().given.clear();
  CommentFile().givenFile.clear();
  CommentFile().written.clear();
  CommentFile().writtenFile.clear();
  CommentFile().writtenFileTime = 0;
  // The competition was read in (or cleared): every mark is worked out again.
  Marks().Forget();
}

namespace {
int keptThroughDeletion = 0;
}  // namespace

CommentsKeptThroughDeletion::CommentsKeptThroughDeletion() { ++keptThroughDeletion; }
CommentsKeptThroughDeletion::~CommentsKeptThroughDeletion() { --keptThroughDeletion; }

void MoveCommentSection(int cls, int competitor, int oldClass, int oldBib) {
  if (cls < 1 && keptThroughDeletion > 0) return;
  FixCommentFileName();
  if (CommentFile().fileName.empty() || oldClass < 0 || oldClass >= Event().MaxClasses()) return;
  std::string oldSection = ClassCode(oldClass) + "-" + std::to_string(oldBib);
  std::string newSection;
  if (competitor >= 0 && cls > 0) MakeCommentSection(&newSection, cls, competitor);
  if (newSection == oldSection) return;
  // A deleted competitor's section goes with him, whatever it holds, as every workstation
  // taking his deletion clears the section it names.
  // On a move, another record still under the old class and bib (a team's legs kept in
  // its class) keeps the comment there unless the mover is the one it is marked on. One
  // alone under the bib takes it, marked or not (a mark not worked out yet): a section is
  // dropped only where it went with its competitor, never left behind by nobody.
  bool worn = false;
  for (int i = 0; !newSection.empty() && i < Event().CompetitorCount() && !worn; ++i)
    worn = i != competitor && CompetitorAt(i).classIndex == oldClass && CompetitorAt(i).bib == oldBib;
  const bool marked = competitor >= 0 && (CompetitorAt(competitor).flags & kFlagHasComment);
  const bool taken = !newSection.empty() && (marked || !worn) && !Keys(oldSection).empty();
  if (taken) CopyCommentSection(newSection, oldSection);
  if (taken || !worn) DeleteSection(oldSection);
}

void MoveClassCommentSections(int cls, std::string_view oldCodeText) {
  FixCommentFileName();
  if (CommentFile().fileName.empty()) return;
  // The code may come as stored, blank padded; the sections are named by the trimmed one.
  const std::string oldCode = Trimmed(oldCodeText);
  if (oldCode.empty()) return;
  if (cls < 1 || cls >= Event().MaxClasses()) {
    // The class is gone (a delete, also one from another workstation): its comments and
    // those of its competitors go with it.
    const std::string prefix = oldCode + "-";
    for (const std::string& section : platform::ProfileSections(CommentFile().fileName)) {
      const bool ofCompetitor = section.size() > prefix.size() && section.compare(0, prefix.size(), prefix) == 0 &&
                                std::all_of(section.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                            section.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (section == oldCode || ofCompetitor) DeleteSection(section);
    }
    return;
  }
  std::string code = ClassCode(cls);
  if (code == oldCode) return;
  if (!Keys(oldCode).empty()) {
    CopyCommentSection(code, oldCode);
    DeleteSection(oldCode);
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || !(c.flags & kFlagHasComment)) continue;
    std::string oldSection = std::string(oldCode) + "-" + std::to_string(c.bib);
    CopyCommentSection(code + "-" + std::to_string(c.bib), oldSection);
    DeleteSection(oldSection);
  }
}

int ApplyClassCodeChange(std::string_view record) {
  if (record.size() < 8) return -2;
  std::string oldCode = Trimmed(record.substr(1, 6));
  std::string newCode = Trimmed(record.substr(8, 6));
  int cls = FindClassByCode(oldCode);
  if (cls < 1) return -2;
  int holder = FindClassByCode(newCode);
  if (newCode.empty() || (holder >= 1 && holder != cls)) return -3;
  FillField(ClassAt(cls).code.data(), static_cast<int>(ClassAt(cls).code.size()), newCode);
  MoveClassCommentSections(cls, oldCode);
  return -4;
}

int ApplyCommentEvent(std::string_view record) {
  FixCommentFileName();
  std::vector<std::string_view> fields;
  std::string_view rest = record.substr(std::min<size_t>(1, record.size()));
  while (!rest.empty()) {
    size_t at = rest.find(kSeparator);
    fields.push_back(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    rest = rest.substr(at + kSeparator.size());
  }
  if (fields.empty() || fields[0].empty()) return -1;
  std::string section(fields[0]);
  std::string key = fields.size() > 1 ? std::string(fields[1]) : std::string();
  std::string text;
  // A text that itself holds "\;" keeps it.
  for (size_t k = 2; k < fields.size(); ++k) {
    if (k > 2) text += kSeparator;
    text += fields[k];
  }
  // The key is a line number, empty for a comment cleared, or the new name of a section
  // moved with its competitor's bib or class (sent with no text). The competition's own
  // sections have keys of words, and a value written empty is a value like any other.
  const bool own = !OfClassOrCompetitor(section);
  const bool lineKey = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool moved = !own && !key.empty() && !lineKey && text.empty();
  if (!CommentFile().fileName.empty()) {
    if (key.empty()) {
      DeleteSection(section);
    } else if (moved) {
      if (!Keys(section).empty() && key != section) {
        CopyCommentSection(key, section);
        DeleteSection(section);
      }
    } else {
      // An empty line is a line of the comment like any other.
      std::vector<std::pair<std::string, std::string>> lines = StoredLines(section);
      SetLine(&lines, key, text);
      WriteSectionWhole(section, lines);
    }
  }
  if (own) return 0;
  if (moved) {
    // The competitor keeps its mark wherever its own record stands: only the one already
    // under the new name is marked here.
    section = key;
  }
  size_t dash = section.find('-');
  int cls = FindClassByCode(section.substr(0, dash));
  if (cls < 1) return -1;
  bool marked = SectionHoldsText(section);
  if (moved && !marked) return cls;
  if (dash == std::string::npos) {
    if (marked)
      ClassAt(cls).flags[1] |= kClassHasComment;
    else
      ClassAt(cls).flags[1] &= static_cast<uint8_t>(~kClassHasComment);
    return cls;
  }
  int bib = atoi(section.c_str() + dash + 1);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.bib != bib) continue;
    if (marked)
      c.flags |= kFlagHasComment;
    else
      c.flags &= ~kFlagHasComment;
    return cls;
  }
  return -2;
}

namespace {

using Sections = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

const std::vector<std::pair<std::string, std::string>>* SectionIn(const Sections& sections, std::string_view name) {
  for (const auto& [section, lines] : sections)
    if (platform::Cp1252EqualNoCase(section, name)) return &lines;
  return nullptr;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return !a.empty() && !b.empty() &&
         std::filesystem::equivalent(platform::NativePath(a), platform::NativePath(b), error) && !error;
}

}  // namespace

void TakeRescuedComments(std::string_view rescue, std::string_view ownCompetition) {
  const std::string from = CompanionFilePath(rescue, ".txt");
  const std::string into = CompanionFilePath(ownCompetition, ".txt");
  if (from == into || !platform::FileExists(from)) return;
  if (!platform::FileExists(into)) {
    CopyCommentFile(rescue, ownCompetition);
    return;
  }
  // The sections the open wrote in the rescue's file: what its journal gave back.
  const CommentFileData& f = CommentFile();
  const bool opened = SameFile(f.writtenFile, from);
  static const std::map<std::string, std::string> kNothing;
  const std::map<std::string, std::string>& givenBack = opened ? f.written : kNothing;
  // The rescue's comments file as it was before the open: a copy of the own file when the
  // rescue was saved. Where the own file was written after it, a section it lacks was
  // cleared since; a rescue's file not older than the own file's last write holds
  // comments the own file never had (a rescue made of another file: an interim save
  // reopened and saved again).
  const long long rescueWritten = opened ? f.writtenFileTime : LastWritten(from);
  const bool ownNotWrittenSince = rescueWritten != 0 && rescueWritten >= LastWritten(into);
  const Sections held = platform::ProfileAllSections(into);
  const Sections rescued = platform::ProfileAllSections(from);
  const auto write = [&into](const std::string& section, const std::vector<std::pair<std::string, std::string>>& lines) {
    if (!platform::ProfileWriteSection(section, lines, into, SectionOrderKey))
      AppendLog("Pelastetun kilpailun huomautusta ei voitu kirjoittaa:", (into + " [" + section + "]").c_str());
  };
  static const std::vector<std::pair<std::string, std::string>> kNone;
  for (const auto& [upper, section] : givenBack) {
    const auto* lines = SectionIn(rescued, section);
    const auto* own = SectionIn(held, section);
    if ((lines ? *lines : kNone) != (own ? *own : kNone)) write(section, lines ? *lines : kNone);
  }
  if (!ownNotWrittenSince) return;
  for (const auto& [section, lines] : rescued) {
    if (!givenBack.count(Upper(section)) && !lines.empty() && !SectionIn(held, section)) write(section, lines);
  }
}

std::string ShowCommentSection(std::string_view section) {
  // Every line, whole: what the window shows is what "Hyväksy" writes back, so a part
  // left out here would be lost from the file and at every workstation.
  std::string text;
  for (const std::string& key : Keys(section)) text += Value(section, key) + "\r\n";
  if (text.size() >= 2) text.resize(text.size() - 2);
  return text;
}

}  // namespace tikora

namespace tikora {

int OutputCompetitorComments(int target, int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  std::string section;
  if (!(c.flags & kFlagHasComment) || MakeCommentSection(&section, c.classIndex, competitor) < 1) return 0;
  return OutputComments(target, section);
}

int AddCompetitorToCommentList(int competitor, platform::Hwnd dialog, int listId) {
  const Competitor& c = CompetitorAt(competitor);
  std::string row = std::to_string(c.bib);
  row.insert(0, row.size() < 3 ? 3 - row.size() : 0, ' ');
  row += " " + FieldText(c.name.data(), 32) + " " + FieldText(c.club.data(), 36);
  platform::Hwnd list = platform::GetDlgItem(dialog, listId);
  int at = platform::ListBoxAddString(list, row);
  if (at >= 0) platform::ListBoxSetItemData(list, at, competitor);
  return static_cast<int>(row.size());
}

int FillCommentCompetitorList(int cls, platform::Hwnd dialog, int listId) {
  platform::Hwnd list = platform::GetDlgItem(dialog, listId);
  platform::ListBoxResetContent(list);
  int longest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (cls < 0 || CompetitorAt(i).classIndex == cls)
      longest = std::max(longest, AddCompetitorToCommentList(i, dialog, listId));
  return longest;
}

}  // namespace tikora
