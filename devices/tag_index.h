// Who carries a tag, found without walking the competitor table on every read: tag ids
// to competitor indexes, kept with the table. A deletion and a new event reach it
// through the index-store hook, an added competitor by the table's growing count, and a
// tag changed by this room's dialogs by NoteCompetitorTags. A tag changed anywhere else
// (the sheets, imports, the network) comes with a change to the event's change counter:
// when that counter moved since the index last looked, the stored tags are compared
// with the records once before the look-up.
#pragma once

#include <cstddef>
#include <vector>

#include "core/tag_id.h"

namespace tikora {

// The competitors whose tag or tag2 is `tag`, in table order, at most `limit`.
std::vector<int> FindTagCarriers(const TagId& tag, size_t limit = static_cast<size_t>(-1));

// The competitor's tag fields were just written.
void NoteCompetitorTags(int index);

// A read has been handled: what it changed (times, flags) never touches a tag, so the
// change counter's movement since the last look-up is the read's own. Not to be called
// after anything that may have run other messages (a question box).
void SettleTagIndex();

// Drops the index; the next look-up builds it afresh. For tests and the benchmark.
void ResetTagIndex();
// Competitors indexed now (0 before the first look-up), for tests.
int IndexedTagCompetitors();

}  // namespace tikora
