// What the competitor sheet's pages share with its frame; not for other directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"
#include "platform/window/dialog.h"

namespace tikora {

enum CompetitorPage : int { kPageIdentity, kPageResult, kPageSplits, kPageLaps, kPageControls, kPageExtras };

// The live record under edit; null when it went away under the sheet.
Competitor* EditedRecord();
// An edit by the operator (not the page filling itself): Apply is enabled, one counted.
void NoteUserChange(platform::Hwnd page);
// Cancel: each field the sheet's applies wrote goes back to what it was when the sheet
// opened, unless somebody wrote over it since; fields the sheet did not write stay.
void RestoreSavedCopy();
// The fields that differ from `before` were written by the sheet.
void NoteSheetWrites(const Competitor& before);
// A Cancel on the current page `pageIndex` after `changes` it cannot take back (points
// announced at once): the operator is told, and true.
bool CancelRefused(platform::Hwnd page, platform::LParam lParam, int pageIndex, uint32_t changes);
// Whether the page is the sheet's current one.
bool IsCurrentPage(platform::Hwnd page, int index);
void SetSheetTitleToName(platform::Hwnd page);
// A time as the sheets show it: FormatTime without the leading blanks.
std::string SheetTimeText(int32_t time, char precision);
// Screen text into a fixed-width cp1252 field: control characters blanked, cut, padded.
void StoreField(char* field, int width, std::string_view screenText);

// The notifications every page of the sheet answers alike: it fills itself when activated
// and not filled yet, applies when asked, and, where `restoresOnCancel`, a Cancel while
// it is current restores the record. True when handled.
bool HandleCompetitorPageNotify(platform::Hwnd page, platform::LParam lParam, int index,
                                void (*fill)(platform::Hwnd), void (*apply)(platform::Hwnd),
                                bool restoresOnCancel);

platform::LResult IdentityPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
platform::LResult ResultPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
platform::LResult CompetitorSplitPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);
platform::LResult CompetitorLapPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
platform::LResult CompetitorControlPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam);
platform::LResult CompetitorExtrasPageProc(platform::Hwnd page, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam);

const platform::DialogTemplate& CompetitorPageTemplate(int page);

}  // namespace tikora
