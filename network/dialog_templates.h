// The dialog templates of the workstation network.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> NetworkDialogTemplates();
const platform::DialogTemplate& NetCopyProgressTemplate();  // ETENEMINEN
const platform::DialogTemplate& NetCopySourceTemplate();    // IMUROINTI_LAHDE
// The pages of the network settings sheet: 0 server, 1 client, 2 serial server, 3 tags.
const platform::DialogTemplate& NetworkPageTemplate(int page);
// The pages of the XML transfer sheet: 0 class fields, 1 competitor fields, 2 split points.
const platform::DialogTemplate& XmlTransferPageTemplate(int page);
}  // namespace tikora
