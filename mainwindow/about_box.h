// The about box ("Tulospalveluohjelman tietoja"): the program's version texts, the
// memory situation and the system's edition.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

inline constexpr int CmdAbout = 1001;
inline constexpr int kAboutFirstKey = 11700;  // 11700..11707 show version texts by key
inline constexpr int kAboutMemory = 1197;
inline constexpr int kAboutSystem = 1198;

// The program's version text under a key ("ProductVersion", ...); empty when it has none.
std::string ProgramVersionValue(std::string_view key);

platform::LParam ShowAboutBox(platform::Hwnd owner);
platform::LResult AboutBoxProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
void InitAboutBox(platform::Hwnd dialog);

const platform::DialogTemplate* AboutBoxTemplate();  // AboutBox

}  // namespace tikora
