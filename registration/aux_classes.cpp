/*
 * Sends a single auxiliary-class membership to the event output as XML, on its own or right after
 * adding it; a failed add or an empty output mask sends nothing.
 */
#include "registration/aux_classes.h"

#include "core/aux_class_xml.h"
#include "network/event_output.h"

namespace tikora {

void AnnounceAuxClassMember(int auxClass, int competitor) {
  if (EventOutputMask() && IsAuxClassMember(auxClass, competitor))
    SendEventRecord(FormatAuxClassMemberXml(auxClass, competitor));
}

int AddAnnouncedAuxClassMember(int auxClass, int competitor) {
  const int added = AddAuxClassMember(auxClass, competitor);
  if (added >= 0) AnnounceAuxClassMember(auxClass, competitor);
  return added;
}

}  // namespace tikora
