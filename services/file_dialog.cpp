#include "services/file_dialog.h"

#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;

int AskFileName(Hwnd owner, int mode, std::string_view defaultExtension, std::string_view title,
                std::string& fileName, std::string_view filter) {
  uint32_t flags = 0;
  bool save = false;
  switch (mode) {
    case 0: flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_READONLY; break;
    case 1: flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR; save = true; break;
    case 3: flags = OFN_CREATEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR; save = true; break;
    default: return 1;
  }
  FileDialogRequest request;
  request.owner = owner;
  request.flags = flags;
  request.defaultExtension.assign(defaultExtension);
  request.title.assign(title);
  request.fileName = fileName.substr(0, kFileNameBuffer - 1);
  // The filter counts within the buffer's 260 characters; a pattern without a name
  // after the last '|' is not a pair.
  std::string_view rest = filter.substr(0, kFileNameBuffer);
  while (!rest.empty()) {
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos) break;
    std::string name(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
    bar = rest.find('|');
    std::string pattern(rest.substr(0, bar));
    request.filters.emplace_back(std::move(name), std::move(pattern));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  request.filterIndex = 1;
  bool chosen = save ? GetSaveFileName(request) : GetOpenFileName(request);
  // A path that does not fit the buffer is refused, as the system refuses it.
  if (!chosen || request.fileName.size() >= kFileNameBuffer) return 0;
  fileName = request.fileName;
  return 1;
}

}  // namespace tikora
