// Flat XML records: a record element whose children are plain text elements, no
// blanks or line breaks between elements. The writers escape '&', '<' and '>' in
// values and the scanner reads them back, so any text survives a round trip.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tikora {

// "&amp;", "&lt;", "&gt;" in place of the three characters.
void AppendXmlEscaped(std::string* out, std::string_view text);
// The five named entities and "&#n;" below 256 back to their characters; anything else
// stays as it is.
std::string UnescapeXml(std::string_view text);

struct FlatXmlHandler {
  // One element with text: its tag and unescaped value. False ends the scan with 0.
  std::function<bool(std::string_view tag, const std::string& value)> field;
  // The record element closed; `tag` is its name.
  std::function<void(std::string_view tag)> record;
};

// Scans the records in `text`. 0 at the end of the text (a character below 32 where an
// element should begin, or no further '<'); a structural error is logged and gives
// -1 no '>' after a tag, -2 no '<' after a value, -3 no '/' in the closing tag, -4 a
// closing tag of another name, -5 no '<' after an element, -6 a record's closing tag
// broken or of another name. What the handler stored before an error stays.
int ScanFlatXml(std::string_view text, const FlatXmlHandler& handler);

}  // namespace tikora
