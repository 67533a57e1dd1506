// The tag reading window TOKENIT: raw reads that do not go to the timing road (ECB
// reader texts, tag reader packets) come here, so the operator sees what a card or tag
// is and who carries it. The main window creates it on the first read and forwards
// every block; the window frees them.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

// Controls of TOKENIT.
inline constexpr int kTokenName = 1197;
inline constexpr int kTokenReadList = 1198;
inline constexpr int kTokenRemove = 1199;
inline constexpr int kTokenDone = 1200;
inline constexpr int kTokenHexBox = 1201;
inline constexpr int kTokenBib = 1202;
inline constexpr int kTokenIdentifier = 1203;
inline constexpr int kTokenTag = 1206;
inline constexpr int kTokenClearList = 1207;
inline constexpr int kTokenShowHex = 1208;
inline constexpr int kTokenStatus = 1425;
inline constexpr int kTokenClassCombo = 201;
inline constexpr int kTokenTag2 = 1209;
inline constexpr int kTokenFindTag = 1204;
inline constexpr int kTokenFindBib = 1210;
inline constexpr int kTokenAttach = 1205;
inline constexpr int kTokenCompetitors = 1220;
inline constexpr int kTokenNewCompetitor = 1306;
inline constexpr int kTokenRelayLegs = 1212;

// wParam of MsgForeignTag that closes the window; other values carry a raw block with
// its kind in the high word and its length in the low word.
inline constexpr platform::WParam kForeignTagClose = 16;
inline constexpr int kRawEmitFrame = 250;
inline constexpr int kRawEcbText = 2;
inline constexpr int kRawTagPacket = 4;

const platform::DialogTemplate& TagReadingTemplate();
platform::LResult TagReadingDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);

// MsgForeignTag and command 40011 of the main window: wParam 16 destroys the window;
// otherwise it is created when closed and gets the message with the block. 0, or -1
// when the window could not be created.
platform::LResult OnForeignTag(platform::Hwnd mainWindow, platform::WParam wParam, platform::LParam lParam);
// Command 40074: opens the window unless it is open.
platform::LResult OpenTagReading(platform::Hwnd mainWindow);
// The open window, 0 when closed.
platform::Hwnd TokenWindow();

// The number of the field led by 'N' in an ECB reader text (fields separated by ';',
// CR or LF, each led by an upper-case letter, ETX ending the text); 0 when none.
long ParseEcbTagNumber(std::string_view text);

// The identifiers of a tag reader packet, each as one length byte and its bytes most
// significant first, appended to `out`. The number of records; -1 when the packet is
// not a tag report, -2 when it holds no identifiers. Records that run past the packet
// end the list.
int ParseTagReport(std::string* out, std::string_view packet);

}  // namespace tikora
