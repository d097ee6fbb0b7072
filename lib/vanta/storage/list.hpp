// File-list sequences: several files of one grid read as one, in time order.
#pragma once

#include <string_view>

namespace vanta {

bool opnlist3(int fid, std::string_view pgname);

}  // namespace vanta
