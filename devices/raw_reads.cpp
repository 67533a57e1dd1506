#include "devices/raw_reads.h"

#include <string_view>

#include "devices/ecb.h"
#include "devices/emit250.h"
#include "core/tag_id.h"
#include "devices/tag_reading_window.h"
#include "devices/tag_reads.h"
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
      return ShowTagHex(ids, 2);  // the tag field holds two tags at most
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
