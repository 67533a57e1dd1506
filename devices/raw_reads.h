// What a raw read gives a registration dialog's tag field: the ECB reader's text (kind
// 2) its tag, a tag reader's report (kind 4) its ids, an Emit 250 frame (kind 250) its
// card number. The reader threads post the raw block to the window that takes reads
// (Network().readReceiverWindow); the dialog turns it into text through this, the
// registration dialogs' reader link from the start.
#pragma once

#include <string>

#include "platform/window/messages.h"

namespace tikora {

// The tag-field text of a raw read block of `kind`; empty when it holds nothing.
std::string RawReadText(int kind, platform::LParam block);

}  // namespace tikora
