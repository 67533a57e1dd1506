/*
 * Keeps the tally of an import and logs the rows that went wrong, then turns the counts into the
 * closing message. It also does two checks on raw input: decoding a line to Windows-1252 and
 * deciding whether a row is a heading. Refuse, Mangle and SkipHeader change the counters and write
 * the log in one step, so the numbers in Remarks match the logged rows as long as the counters are
 * changed only through them.
 */
#include "formats/import_report.h"

#include <cstdio>

#include "core/class_table.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/codepage.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

// The text reads "rivi 12: reason: row"; with an empty reason that part and its colon drop out.
void LogRow(const char* label, int lineNo, std::string_view reason, std::string_view row) {
  char head[32];
  snprintf(head, sizeof head, "rivi %d", lineNo);
  std::string text = head;
  if (!reason.empty()) text.append(": ").append(reason);
  text.append(": ").append(row);
  AppendLog(label, text.c_str());
}

// Length of the UTF-8 sequence at `at`, 0 when it is not one (overlong, surrogate or
// past U+10FFFF included).
size_t Utf8SequenceAt(std::string_view s, size_t at) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) return 1;
  size_t len;
  unsigned char low = 0x80, high = 0xBF;
  // The lead byte sets the length and, for E0, ED, F0 and F4, a narrower range for the second
  // byte, which is what shuts out overlong forms, surrogates and values that are too high. C3 A4
  // gives 2, while E4 followed by an ASCII letter gives 0.
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c == 0xE0) len = 3, low = 0xA0;
  else if (c == 0xED) len = 3, high = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF) len = 3;
  else if (c == 0xF0) len = 4, low = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) len = 4;
  else if (c == 0xF4) len = 4, high = 0x8F;
  else return 0;
  // A sequence cut off by the end of the line is no sequence, and the check keeps the loop below
  // inside the view.
  if (at + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[at + k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
  }
  return len;
}

// An empty line and plain ASCII both pass.
bool IsUtf8(std::string_view s) {
  for (size_t at = 0; at < s.size();) {
    const size_t len = Utf8SequenceAt(s, at);
    if (len == 0) return false;
    at += len;
  }
  return true;
}

bool HasDigit(std::string_view s) {
  for (char c : s)
    if (c >= '0' && c <= '9') return true;
  return false;
}

std::string Trimmed(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && (s[first] == ' ' || s[first] == '"')) ++first;
  while (last > first && (s[last - 1] == ' ' || s[last - 1] == '"')) --last;
  return std::string(s.substr(first, last - first));
}

}  // namespace

void ImportReport::Refuse(int lineNo, std::string_view reason, std::string_view row) {
  ++refused;
  LogRow("Hyl\xe4tty", lineNo, reason, row);
}

void ImportReport::Mangle(int lineNo, std::string_view what, std::string_view row) {
  ++mangled;
  LogRow("Merkist\xf6", lineNo, what, row);
}

void ImportReport::SkipHeader(int lineNo, std::string_view row) {
  headerSkipped = true;
  LogRow("Otsikkorivi", lineNo, "ohitettu", row);
}

std::string ImportReport::Remarks() const {
  std::string out;
  char line[128];
  if (refused > 0) {
    snprintf(line, sizeof line, "\nHyl\xe4tty %d rivi\xe4 (katso tikora.log)", refused);
    out += line;
  }
  if (mangled > 0) {
    snprintf(line, sizeof line, "\nMerkkej\xe4 korvattu tai luettu Windows-merkist\xf6n\xe4 %d rivill\xe4 (katso tikora.log)",
             mangled);
    out += line;
  }
  if (headerSkipped) out += "\nOtsikkorivi ohitettu";
  return out;
}

std::string ImportReport::Summary() const {
  char text[128];
  snprintf(text, sizeof text, "Luettu rivej\xe4 %d, lis\xe4tty %d, muutettu %d kilpailijaa", lines, added, changed);
  return text + Remarks();
}

void ImportReport::Show(platform::Hwnd owner) const {
  platform::MessageBox(owner, Summary(), "Tilastot", platform::MB_OK);
}

// The choice is made line by line, so one bad line in a UTF-8 file does not change how the others
// are read. `what` is cleared first, so a caller can reuse one string for every row.
std::string DecodeImportLine(std::string_view raw, bool utf8File, std::string* what) {
  if (what) what->clear();
  if (!utf8File) return std::string(raw);
  if (!IsUtf8(raw)) {
    if (what) *what = "ei UTF-8, luettu Windows-merkist\xf6n\xe4";
    return std::string(raw);
  }
  bool lossy = false;
  std::string text = platform::Utf8ToCp1252(raw, &lossy);
  if (lossy && what) *what = "merkki, jota Windows-merkist\xf6ss\xe4 ei ole, korvattu ?-merkill\xe4";
  return text;
}

bool IsHeaderRow(const std::vector<std::string>& columns, const std::vector<int>& numberColumns, int classColumn) {
  // Every column meant for a number holds a word ("Nro", "Chip1").
  int words = 0;
  // Positions outside the row are passed over. One cell that is empty or starts with a digit or
  // sign sets words to -1, which sends the row to the second test just as having no number columns
  // does.
  for (int k : numberColumns) {
    if (k < 0 || static_cast<size_t>(k) >= columns.size()) continue;
    const std::string text = Trimmed(columns[static_cast<size_t>(k)]);
    if (text.empty() || HasDigit(text.substr(0, 1)) || text[0] == '-' || text[0] == '+') {
      words = -1;
      break;
    }
    ++words;
  }
  if (words > 0) return true;
  // Else a row without any digit whose class column names no class.
  for (const std::string& c : columns)
    if (HasDigit(c)) return false;
  // For "Nimi;Sarja" with class column 1 there is no digit, and "Sarja" padded to six characters
  // is looked up: the row is a heading unless a class has that code.
  if (classColumn < 0 || static_cast<size_t>(classColumn) >= columns.size()) return false;
  std::string code = Trimmed(columns[static_cast<size_t>(classColumn)]);
  if (code.empty()) return false;
  if (code.size() > 6) return true;  // longer than any class code
  code.resize(6, ' ');
  return FindClassByCode(code) < 1;
}

}  // namespace tikora
