// The reader link of the registration dialogs: what a reader's raw read carries, as the
// text their tag fields take.
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/ecb.h"
#include "devices/emit250.h"
#include "devices/tag_id.h"
#include "devices/tag_reading_window.h"
#include "network/connection_threads.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"

namespace tikora {

namespace {

constexpr size_t kAddressBytes = 4;  // the reader's IPv4 address leads the packet

std::string TagReportText(platform::LParam block) {
  const TagPacket* packet = platform::PayloadValue<TagPacket>(block);
  if (!packet || packet->bytes.size() <= kAddressBytes) return {};
  const std::string_view data(reinterpret_cast<const char*>(packet->bytes.data()) + kAddressBytes,
                              packet->bytes.size() - kAddressBytes);
  std::string ids;
  if (ParseTagReport(&ids, data) <= 0) return {};
  std::string text;
  int taken = 0;
  // The tag field holds two tags at most.
  for (size_t at = 0; at < ids.size() && ids[at] != 0 && taken < 2; ++taken) {
    const int n = static_cast<unsigned char>(ids[at]);
    if (at + 1 + static_cast<size_t>(n) > ids.size()) break;
    char hex[2 * 255 + 1];
    FormatTagHex(2 * n, hex, reinterpret_cast<const uint8_t*>(ids.data() + at + 1));
    if (!text.empty()) text += ',';
    text += hex;
    at += 1 + static_cast<size_t>(n);
  }
  return text;
}

// An ECB reader's message: the tag of its 'N' field.
std::string ReaderMessageText(platform::LParam block) {
  const std::string* message = platform::PayloadValue<std::string>(block);
  if (!message) return {};
  EcbFields fields;
  ParseEcbFields(*message, &fields);
  return fields.tag;
}

// An Emit read-out frame, decoded: its card number.
std::string CardFrameText(platform::LParam block) {
  const std::string* frame = platform::PayloadValue<std::string>(block);
  if (!frame || frame->size() < static_cast<size_t>(kEmitFrameSize)) return {};
  const uint32_t number = GetCardNumber(reinterpret_cast<const uint8_t*>(frame->data()), nullptr);
  return number > 0 ? std::to_string(number) : std::string();
}

}  // namespace

std::string RawReadTagText(int kind, platform::LParam block) {
  if (block == 0) return {};
  switch (kind) {
    case kRawEcbText: return ReaderMessageText(block);
    case kRawTagPacket: return TagReportText(block);
    case kRawEmitFrame: return CardFrameText(block);
    default: return {};
  }
}

}  // namespace tikora
