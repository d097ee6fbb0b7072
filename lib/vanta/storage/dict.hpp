// Dictionary files: named file descriptions, one per record.
#pragma once

#include <string_view>

namespace vanta {

bool crdict3(int fid);
bool wrdict3(int fid, std::string_view fname);

}  // namespace vanta
