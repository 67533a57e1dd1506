// The editor of the HTML row layouts, HTMLRIVIN_PARAMETRIT: the fields of a row with
// their widths in percent and the page-level settings of the layout section (border,
// font, header, footer and style files), with a preview of the first competitor's row.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

// Controls of HTMLRIVIN_PARAMETRIT.
enum : int {
  kRowAvailableList = 1256,
  kRowFieldList = 1257,
  kRowWidth = 1255,
  kRowSpin = 376,
  kRowPreviewCaptions = 1197,
  kRowPreviewValues = 228,
  kRowAdd = 375,
  kRowDelete = 374,
  kRowChange = 377,
  kRowShow = 378,
  kRowSave = 371,
  kRowArchive = 372,
  kRowBorder = 1496,
  kRowFont = 1373,
  kRowFontChoose = 1453,
  kRowStyle = 1497,
  kRowStyleBrowse = 1454,
  kRowHeader = 1523,
  kRowHeaderBrowse = 1553,
  kRowFooter = 1554,
  kRowFooterBrowse = 1555,
  kRowSetWidth = 1501,
};

// The layout section and the dialog title that a command edits.
const char* HtmlRowLayoutSection(int commandId);
const char* HtmlRowLayoutTitle(int commandId);

// Writes the dialog's layout to the section: the section of the command, or with command
// 0 the name already in `section` (a template of an archive file). False when the file
// could not be written.
bool SaveRowParams(platform::Hwnd dialog, std::string* section, int commandId, std::string_view iniPath);

// The dialog; the creation parameter is the command id.
platform::LResult HtmlRowParamsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);
// Commands 40196, 40129, 40127, 40241, 40156, 40189, 1461.
void EditHtmlRowParameters(platform::Hwnd owner, int commandId);
const platform::DialogTemplate* HtmlRowParamsTemplate();

}  // namespace tikora
