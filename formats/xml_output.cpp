/*
 * Prepares text for output, in line ends and in escaping, and writes the finished file, reporting
 * failure to the operator.
 */
#include "formats/xml_output.h"

#include "core/flat_xml.h"
#include "core/text_utils.h"
#include "platform/files.h"
#include "platform/window/message_box.h"

namespace tikora {

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t k = 0; k < text.size(); ++k) {
    // "a\nb" gains a CR, "a\r\nb" stays as is; k == 0 guards the look back.
    if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) out += '\r';
    out += text[k];
  }
  return out;
}

std::string XmlText(std::string_view ansi) {
  std::string escaped;
  AppendXmlEscaped(&escaped, ansi);
  return AnsiToUtf8(escaped);
}

bool CommitOutputFile(platform::Hwnd owner, std::string_view path, std::string_view text) {
  // No conversion happens here: callers pass text already in its final form.
  if (platform::WriteFileAtomic(platform::NativePath(path), text)) return true;
  platform::MessageBox(owner, path, "Tiedostoa ei ole", platform::MB_OK);
  return false;
}

}  // namespace tikora
