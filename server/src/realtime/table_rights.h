#pragma once
// Which watched tables a member may receive rows of: the same rights the clinic API asks before
// it shows those rows. A change of a table the token's rights do not cover is never sent, even
// to a channel of the right clinic (the channel keeps receiving its other tables).

#include <string>
#include <string_view>
#include <vector>

#include "auth/permissions.h"

namespace tulpor::realtime {

// The watched tables whose rows `permissions` may read.
std::vector<std::string> readable_tables(const tulpor::auth::PermissionMap& permissions);

}  // namespace tulpor::realtime
