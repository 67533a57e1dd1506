#include "devices/raw_reads.h"

#include <string_view>

#include "devices/ecb.h"
#include "devices/emit250.h"
#include "core/tag_id.h"
#include "devices/tag_reading_window.h"
#include "network/connection_threads.h"
#include "platform/window/window.h"

namespace tikora {

std::string RawReadText(int kind, platform::LParam block) {
  if (block == 0) return {};
  switch (kind) {
    case kRawTagPacket: {
      // The reader's address leads the packet, as the tag decoder reads it.
      const TagPacket* packet = platform::PayloadValue<TagPacket>(block);
      if (!packet) return {};
      std::string ids;
      if (ParseTagReport(&ids, std::string_view(reinterpret_cast<const char*>(packet->bytes.data()),
                                                packet->bytes.size())) <= 0)
        return {};
      // The tag field holds two tags at most.
      std::string text;
      int taken = 0;
      for (size_t at = 0; at < ids.size() && ids[at] != 0 && taken < 2; ++taken) {
        const size_t n = static_cast<unsigned char>(ids[at]);
        if (at + 1 + n > ids.size()) break;
        char hex[2 * 255 + 1];
        FormatTagHex(static_cast<int>(2 * n), hex, reinterpret_cast<const uint8_t*>(ids.data() + at + 1));
        if (!text.empty()) text += ',';
        text += hex;
        at += 1 + n;
      }
      return text;
    }
    case kRawEcbText: {
      const std::string* text = platform::PayloadValue<std::string>(block);
      if (!text) return {};
      EcbFields fields;
      ParseEcbFields(*text, &fields);
      return fields.tag;
    }
    case kRawEmitFrame: {
      const std::string* frame = platform::PayloadValue<std::string>(block);
      if (!frame || frame->size() < static_cast<size_t>(kEmitFrameSize)) return {};
      // A frame whose header does not sum up carries no card number worth entering.
      unsigned sum = 0;
      for (size_t i = 2; i <= 9; ++i) sum += static_cast<unsigned char>((*frame)[i]);
      if (sum % 256 != 0 && sum % 256 != 255) return {};
      const uint32_t number = GetCardNumber(reinterpret_cast<const uint8_t*>(frame->data()), nullptr);
      return number > 0 ? std::to_string(number) : std::string();
    }
    default: return {};
  }
}

}  // namespace tikora
