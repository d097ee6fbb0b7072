// The entry names of one dictionary file, kept with the file's object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// The names are read from the file at the first entry written after it
// was opened, and kept as entries are added.
class Dictionary {
 public:
  Dictionary();

  // Stores the description record FDESC3 under the entry name `fname` in
  // the dictionary file of `slot`.
  Outcome write(FileSlot& slot, std::string_view fname);

 private:
  Outcome load(FileSlot& slot);

  std::vector<std::string> names_;  // entry k at k - 1
  bool loaded_ = false;
};

// Whether the flag and entry variables of the dictionary open in `slot`
// have the dimensions of a dictionary's layout; a failure with the line
// naming the first that has not.
Outcome dictionary_dims_hold(const FileSlot& slot);

// crdict3() and wrdict3() inside the library: what they come to, unwritten.
Outcome create_dictionary(int fid);
Outcome write_dictionary_entry(int fid, std::string_view fname);

}  // namespace vanta
