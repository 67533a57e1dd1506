// The row-layout editors: one procedure and one template builder serve the free printed
// row (RIVIN_PARAMETRIT, section "Vapaa_rivi") and the HTML rows (the sections that the
// command ids below pick). The command id is the dialog's creation parameter.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/dialog.h"

namespace tikora {

// The command of the free printed row, and the one of the on-line pages' row.
inline constexpr int kCmdFreeRowLayout = 40041;
inline constexpr int kCmdOnlineRowLayout = 40127;

// Controls of both editors.
enum : int {
  kRowFieldsAvailable = 1256,
  kRowFieldsChosen = 1257,
  kRowColumnEdit = 1255,    // column (printed row) or width in percent (HTML row)
  kRowMoveSpin = 376,
  kRowTitleEdit = 1373,     // free row: the list title; HTML row: the font face
  kRowTabsBox = 1413,
  kRowPreviewCaptions = 1197,
  kRowPreviewValues = 228,
  kRowAdd = 375,
  kRowDelete = 374,
  kRowChange = 377,
  kRowShowPreview = 378,
  kRowSave = 371,
  kRowDone = 1,
  // HTML rows only.
  kRowBorderEdit = 1496,
  kRowFontButton = 1453,
  kRowStyleEdit = 1497,
  kRowStyleButton = 1454,
  kRowHeaderEdit = 1523,
  kRowHeaderButton = 1553,
  kRowFooterEdit = 1554,
  kRowFooterButton = 1555,
  kRowSetWidth = 1501,
  kRowArchive = 372,  // "&Käytä arkistoa": the template archive
};

// The layout section a command edits and the dialog's title; any id not in the table
// edits "Online_HTML". The free row's title is the dialog's own.
std::string RowLayoutSection(int commandId, std::string* title = nullptr);

// The template: RIVIN_PARAMETRIT, or with `html` the HTML row editor's controls.
platform::DialogTemplate MakeRowLayoutTemplate(bool html);
const platform::DialogTemplate* RowParamsTemplate();      // RIVIN_PARAMETRIT
const platform::DialogTemplate* HtmlRowParamsTemplate();  // HTMLRIVIN_PARAMETRIT

// The editors' procedure: lParam of WM_INITDIALOG is the command id; kCmdFreeRowLayout
// (or 0) edits the free printed row, any other id an HTML row.
platform::LResult RowParamsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
// Command 40041: RIVIN_PARAMETRIT, modal.
void ShowRowParamsDialog(platform::Hwnd owner);
// HTMLRIVIN_PARAMETRIT, modal, on the section of the command: 40189, 40196, 40129, 40156,
// 40241, 40127 from the menu, 1461 from the series page, 40127 from ON_LINE. An id of the
// free row edits "Online_HTML" as any other id does.
void EditHtmlRowParameters(platform::Hwnd owner, int commandId);

// Writes an HTML row editor's content to the section: a non-zero command id first puts
// its section (RowLayoutSection) into `section`; 0 keeps the name given, as the template
// archive does. False when the INI file could not be written.
bool SaveRowParams(platform::Hwnd dialog, std::string* section, int commandId, std::string_view iniPath);

}  // namespace tikora
