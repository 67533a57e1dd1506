// The reader link of the registration dialogs: what a reader's raw read carries, as the
// text their tag fields take. The devices decode their own reads; the dialogs take the
// same text whether or not a device start-up has connected the link yet.
#include <string>

#include "devices/raw_reads.h"
#include "registration/competitor_sheet.h"

namespace tikora {

std::string RawReadTagText(int kind, platform::LParam block) { return RawReadText(kind, block); }

}  // namespace tikora
