#include "platform/ini.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/codepage.h"
#include "platform/files.h"

namespace tikora::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One line of the file as read, and what it holds.
struct Line {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string text;         // the line without its line end
  std::string name;         // section or key name, trimmed
  std::string value;        // key value, trimmed
};

struct IniFile {
  std::vector<Line> lines;
};

void Classify(Line& line) {
  std::string_view t = Trim(line.text);
  line.kind = Line::kOther;
  if (t.empty() || t.front() == ';') return;
  if (t.front() == '[') {
    size_t close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::kSection;
      line.name = Trim(t.substr(1, close - 1));
    }
    return;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return;
  line.kind = Line::kKey;
  line.name = Trim(t.substr(0, eq));
  line.value = Trim(t.substr(eq + 1));
}

IniFile Load(std::string_view file) {
  IniFile ini;
  std::string data;
  if (!ReadWholeFile(file, &data)) return ini;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    Line line;
    line.text.assign(data, pos, end - pos);
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    Classify(line);
    ini.lines.push_back(std::move(line));
    pos = end + 1;
  }
  return ini;
}

// The first section of that name: [begin, end) of its lines after the header; begin is
// the header's index. Returns false when there is none.
bool FindSection(const IniFile& ini, std::string_view section, size_t* header, size_t* end) {
  std::string_view want = Trim(section);
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    const Line& l = ini.lines[i];
    if (l.kind != Line::kSection || !Cp1252EqualNoCase(l.name, want)) continue;
    size_t j = i + 1;
    while (j < ini.lines.size() && ini.lines[j].kind != Line::kSection) ++j;
    *header = i;
    *end = j;
    return true;
  }
  return false;
}

const Line* FindKey(const IniFile& ini, size_t from, size_t to, std::string_view key,
                    size_t* at = nullptr) {
  std::string_view want = Trim(key);
  for (size_t i = from; i < to; ++i) {
    const Line& l = ini.lines[i];
    if (l.kind == Line::kKey && Cp1252EqualNoCase(l.name, want)) {
      if (at) *at = i;
      return &l;
    }
  }
  return nullptr;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return std::string(v);
}

bool Save(const IniFile& ini, std::string_view file) {
  std::string out;
  for (const Line& l : ini.lines) {
    out += l.text;
    out += "\r\n";
  }
  return WriteFileAtomic(file, out);
}

Line MakeLine(std::string text) {
  Line l;
  l.text = std::move(text);
  Classify(l);
  return l;
}

// Every write is a load, a change and a save of the whole file: two at once (the window
// thread and a device or network thread, on Tikora.ini) would leave only the later
// one's change. One at a time within the program.
std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

// The sections in the order of `sortKey` (bytes compared unsigned; equal keys keep their
// order), each with all its lines; what comes before the first section stays first.
// False when they stood in that order already.
bool OrderSections(IniFile& ini, const std::function<std::string(std::string_view section)>& sortKey) {
  struct Block {
    std::string key;
    size_t begin, end;
  };
  std::vector<Block> blocks;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    if (ini.lines[i].kind != Line::kSection) continue;
    if (!blocks.empty()) blocks.back().end = i;
    blocks.push_back({sortKey(ini.lines[i].name), i, ini.lines.size()});
  }
  const auto before = [](const Block& a, const Block& b) { return a.key < b.key; };
  if (std::is_sorted(blocks.begin(), blocks.end(), before)) return false;
  const size_t first = blocks.front().begin;
  std::stable_sort(blocks.begin(), blocks.end(), before);
  IniFile ordered;
  ordered.lines.reserve(ini.lines.size());
  for (size_t i = 0; i < first; ++i) ordered.lines.push_back(std::move(ini.lines[i]));
  for (const Block& b : blocks)
    for (size_t i = b.begin; i < b.end; ++i) ordered.lines.push_back(std::move(ini.lines[i]));
  ini = std::move(ordered);
  return true;
}

}  // namespace

std::string ProfileGetString(std::string_view section, std::string_view key,
                             std::string_view def, std::string_view file) {
  IniFile ini = Load(file);
  size_t header, end;
  if (!FindSection(ini, section, &header, &end)) return std::string(def);
  const Line* l = FindKey(ini, header + 1, end, key);
  if (!l) return std::string(def);
  return Unquote(l->value);
}

int ProfileGetInt(std::string_view section, std::string_view key, int def,
                  std::string_view file) {
  IniFile ini = Load(file);
  size_t header, end;
  if (!FindSection(ini, section, &header, &end)) return def;
  const Line* l = FindKey(ini, header + 1, end, key);
  if (!l) return def;
  std::string v = Unquote(l->value);
  size_t i = 0;
  while (i < v.size() && IsBlank(v[i])) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(n);
}

bool ProfileWriteString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, std::string_view file) {
  std::lock_guard<std::mutex> lock(WriteLock());
  IniFile ini = Load(file);
  size_t header, end;
  bool haveSection = FindSection(ini, section, &header, &end);
  if (!key) {
    if (!haveSection) return true;
    ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(header),
                    ini.lines.begin() + static_cast<ptrdiff_t>(end));
    return Save(ini, file);
  }
  std::string newLine = std::string(Trim(*key)) + "=" + (value ? std::string(*value) : "");
  if (!haveSection) {
    if (!value) return true;
    ini.lines.push_back(MakeLine("[" + std::string(Trim(section)) + "]"));
    ini.lines.push_back(MakeLine(newLine));
    return Save(ini, file);
  }
  size_t at;
  if (FindKey(ini, header + 1, end, *key, &at)) {
    if (value)
      ini.lines[at] = MakeLine(newLine);
    else
      ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(at));
  } else {
    if (!value) return true;
    // A new key goes after the section's last non-blank line, so the blank line that
    // separates it from the next section stays where it was.
    size_t insert = end;
    while (insert > header + 1 && Trim(ini.lines[insert - 1].text).empty()) --insert;
    ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(insert), MakeLine(newLine));
  }
  return Save(ini, file);
}

std::vector<std::string> ProfileKeys(std::string_view section, std::string_view file) {
  std::vector<std::string> keys;
  IniFile ini = Load(file);
  size_t header, end;
  if (!FindSection(ini, section, &header, &end)) return keys;
  for (size_t i = header + 1; i < end; ++i) {
    if (ini.lines[i].kind == Line::kKey) keys.emplace_back(ini.lines[i].name);
  }
  return keys;
}

std::vector<std::string> ProfileSections(std::string_view file) {
  std::vector<std::string> sections;
  IniFile ini = Load(file);
  for (const Line& l : ini.lines) {
    if (l.kind == Line::kSection) sections.emplace_back(l.name);
  }
  return sections;
}

std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ProfileAllSections(
    std::string_view file) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> out;
  const IniFile ini = Load(file);
  bool taking = false;
  for (const Line& l : ini.lines) {
    if (l.kind == Line::kSection) {
      taking = std::none_of(out.begin(), out.end(), [&l](const auto& s) { return Cp1252EqualNoCase(s.first, l.name); });
      if (taking) out.push_back({l.name, {}});
    } else if (l.kind == Line::kKey && taking) {
      auto& keys = out.back().second;
      // A key named twice is the first, as FindKey finds it.
      if (std::none_of(keys.begin(), keys.end(), [&l](const auto& k) { return Cp1252EqualNoCase(k.first, l.name); }))
        keys.emplace_back(l.name, Unquote(l.value));
    }
  }
  return out;
}

bool ProfileOrderSections(std::string_view file,
                          const std::function<std::string(std::string_view section)>& sortKey) {
  std::lock_guard<std::mutex> lock(WriteLock());
  IniFile ini = Load(file);
  return !OrderSections(ini, sortKey) || Save(ini, file);
}

bool ProfileWriteSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& lines,
                         std::string_view file,
                         const std::function<std::string(std::string_view section)>& sortKey) {
  std::lock_guard<std::mutex> lock(WriteLock());
  IniFile ini = Load(file);
  const IniFile before = ini;
  // As a removal of the section and a write of each key would leave it: the old block
  // gone (every one of the name, so that none hides the new), the new one last.
  for (size_t header, end; FindSection(ini, section, &header, &end);)
    ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(header), ini.lines.begin() + static_cast<ptrdiff_t>(end));
  if (!lines.empty()) {
    const size_t header = ini.lines.size();
    ini.lines.push_back(MakeLine("[" + std::string(Trim(section)) + "]"));
    for (const auto& [key, value] : lines) {
      // A key given twice is one line, the later value, as a write of each would leave it.
      size_t at;
      Line line = MakeLine(std::string(Trim(key)) + "=" + value);
      if (FindKey(ini, header + 1, ini.lines.size(), key, &at))
        ini.lines[at] = std::move(line);
      else
        ini.lines.push_back(std::move(line));
    }
  }
  if (sortKey) OrderSections(ini, sortKey);
  const auto same = [](const IniFile& a, const IniFile& b) {
    return a.lines.size() == b.lines.size() &&
           std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(),
                      [](const Line& x, const Line& y) { return x.text == y.text; });
  };
  return same(ini, before) || Save(ini, file);
}

}  // namespace tikora::platform
