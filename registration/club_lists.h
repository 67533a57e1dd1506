// Clubs across the competition: the club member and district lists.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/time_value.h"

#include "platform/window/messages.h"

namespace tikora {

// The club's competitors in start order, compactly: club name on the first line, bib,
// class, name and licence; a running number on every fifth line. Returns the members.
int PrintClubMemberList(std::string_view club, std::span<uint16_t> buffer);
// The registration heading, then every distinct club by name. Returns the clubs.
int PrintClubMemberLists();
// Start-list rows of the competitors whose district (the nation field) begins with the
// text ("-": no district), in start-time order from `from` to below `to`. The rows.
int PrintDistrictStartList(int target, TimeValue from, TimeValue to, std::string_view district);

}  // namespace tikora
