/*
 * Converts between plain text and escaped XML text, and reads flat records by walking one position
 * forward through the input. Each pass of the scan handles one opening tag: either it starts a
 * record and is remembered, or it is a field whose unescaped value goes to the field handler at
 * once. The record handler runs only after the fields, when the closing tag matches the remembered
 * name, so a caller collects fields first and finishes them there.
 */
#include "core/flat_xml.h"

#include <cctype>
#include <string>

#include "core/log.h"

namespace tikora {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The view points into the scanned text and has no terminator of its own, hence the copy before a
// C string is passed on.
void Log(const char* label, std::string_view text) { AppendLog(label, std::string(text).c_str()); }

}  // namespace

void AppendXmlEscaped(std::string* out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      default: *out += c; break;
    }
  }
}

// Decodes in one pass and never rereads its output, so "&amp;lt;" becomes "&lt;" and not "<".
std::string UnescapeXml(std::string_view text) {
  static constexpr struct {
    std::string_view name;
    char c;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool done = false;
    for (const auto& e : kNamed) {
      if (text.substr(i, e.name.size()) == e.name) {
        out += e.c;
        i += e.name.size();
        done = true;
        break;
      }
    }
    if (!done && text.substr(i, 2) == "&#") {
      size_t k = i + 2;
      int value = 0;
      // At most four digits are read, so the value cannot overflow. For "&#65;" k stops at 4 on
      // the semicolon, 65 gives 'A', and reading resumes at 5.
      while (k < text.size() && k < i + 6 && std::isdigit(static_cast<unsigned char>(text[k])))
        value = value * 10 + (text[k++] - '0');
      if (k > i + 2 && k < text.size() && text[k] == ';' && value > 0 && value < 256) {
        out += static_cast<char>(value);
        i = k + 1;
        done = true;
      }
    }
    if (!done) out += text[i++];
  }
  return out;
}

int ScanFlatXml(std::string_view text, const FlatXmlHandler& handler) {
  constexpr size_t npos = std::string_view::npos;
  std::string_view recordTag;
  size_t pos = 0;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) >= 32) {
    const size_t open = text.find('<', pos);
    if (open == npos) return 0;
    const size_t close = text.find('>', open + 1);
    if (close == npos) {
      Log("Loppukulma > puuttuu", text.substr(open));
      return -1;
    }
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    // Control characters after a tag, such as a line break, are skipped and do not become part of
    // the value.
    size_t p = close + 1;
    while (p < text.size() && static_cast<unsigned char>(text[p]) < 32) ++p;
    if (p + 1 < text.size() && text[p] == '<' && text[p + 1] != '/') {
      recordTag = tag;  // a record element: its fields follow
      pos = p;
      continue;
    }
    const size_t valueEnd = text.find('<', p);
    if (valueEnd == npos) {
      Log("Datavirhe < puuttuu", text.substr(p));
      return -2;
    }
    if (valueEnd + 1 >= text.size() || text[valueEnd + 1] != '/') {
      Log("Lopputagin / puuttuu ", text.substr(valueEnd));
      return -3;
    }
    // Field names match without regard to case, and the check above keeps the start of this substr
    // within the text.
    if (!SameNoCase(text.substr(valueEnd + 2, tag.size()), tag)) {
      Log("Lopputagi erilainen", text.substr(valueEnd));
      return -4;
    }
    // Stopping here skips the record handler for the record in progress.
    if (handler.field && !handler.field(tag, UnescapeXml(text.substr(p, valueEnd - p)))) return 0;
    const size_t next = text.find('<', valueEnd + 2 + tag.size());
    if (next == npos) {
      Log("Uuden tagin", "< puuttuu");
      return -5;
    }
    if (next + 1 < text.size() && text[next + 1] != '/') {
      pos = next;
      continue;
    }
    const size_t end = text.find('>', next);
    if (end == npos) {
      Log("Loppu", "> puuttuu");
      return -6;
    }
    const std::string_view closing = text.substr(next + 2, end - next - 2);
    // Unlike field tags, the record's closing tag must match exactly, case included.
    if (closing != recordTag) {
      Log("Alkutag", recordTag);
      Log("Eroaa  ", closing);
      return -6;
    }
    if (handler.record) handler.record(recordTag);
    pos = end + 1;
  }
  return 0;
}

}  // namespace tikora
