// Dictionary files: named file descriptions, one per record.
#pragma once

#include <string_view>

namespace vanta {

bool crdict3(int fid);
bool wrdict3(int fid, std::string_view fname);

// The entry-name cache no longer belongs to slot `fid` (its file is closed).
void dict_forget(int fid);

// Process-start state of the entry-name cache.
void reset_dictionary_cache();

}  // namespace vanta
