// Who carries a tag, found without walking the competitor table on every read: tag ids
// to competitor indexes, kept with the table. A deletion and a new event reach it
// through the index-store hook, an added competitor by the table's growing count, and a
// tag changed by this room's dialogs by NoteCompetitorTags. A tag changed anywhere else
// (the sheets, imports, the network) is followed when the change sweep compares the
// records after the command; a listed carrier found no longer carrying the tag (changed
// within the command itself) makes the look-up compare the stored tags with the records.
#pragma once

#include <cstddef>
#include <vector>

#include "core/tag_id.h"

namespace tikora {

// The competitors whose tag or tag2 is `tag`, in table order, at most `limit`.
std::vector<int> FindTagCarriers(const TagId& tag, size_t limit = static_cast<size_t>(-1));

// The competitor's tag fields were just written.
void NoteCompetitorTags(int index);

// Drops the index; the next look-up builds it afresh. For tests and the benchmark.
void ResetTagIndex();

}  // namespace tikora
