// The archives of own templates in the dialog OMATEXCELIT: HTML row layouts ("Omien
// HTML-mallien arkisto", opened from the HTML row dialog) and the column parameters of
// delimited transfers ("Omien excel-parametrien arkisto", opened from the transfer
// parameter dialog). Beside them the small helpers of the transfer dialogs.
#pragma once

#include <string_view>

#include "platform/window/messages.h"
#include "results/transfer_params.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

// Controls of OMATEXCELIT.
enum : int {
  kArchiveTemplates = 1511,
  kArchiveFields = 1512,
  kArchiveName = 1513,
  kArchivePath = 1197,
  kArchiveLoad = 1453,   // "&Lue muistiin"
  kArchiveStore = 1514,  // "&Talleta muistista arkistoon"
  kArchiveDelete = 1516, // "&Poista malli arkistosta"
  kArchiveBrowse = 1518, // "&Selaa"
  kArchiveDone = 1517,   // "&Valmis"
};

// The list gets the templates of the index whose archive still holds them, each once.
// Returns their number.
int FillArchiveList(platform::Hwnd list, ArchiveKind kind);
// "%2d %s" per transfer column (position from 1 and the field's label). Returns the
// number of columns / 2.
int FillTransferFieldList(platform::Hwnd dialog, int listId);
// The start of a delimited file in the list, the first line also with its columns
// numbered. The lines read, -1 when the file cannot be opened.
int PreviewTransferFile(platform::Hwnd dialog, int listId, std::string_view path, int maxLines, char delimiter,
                        int charWidth);
// Each '|'-separated part of the text as an item of the combo box.
void AddTokensToCombo(platform::Hwnd combo, std::string_view text);

platform::LResult HtmlTemplateArchiveDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                             platform::LParam lParam);
platform::LResult ExcelTemplateArchiveDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam);
// The HTML form's owner is the HTML row dialog, whose rows a template is read into and
// stored from.
void OpenHtmlTemplateArchive(platform::Hwnd rowDialog);
const platform::DialogTemplate* TemplateArchiveTemplate();

}  // namespace tikora
