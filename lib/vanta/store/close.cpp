#include "vanta/store/close.hpp"

#include "vanta/foundation/log.hpp"
#include "vanta/store/table.hpp"

namespace vanta {

bool shut3() {
  LibraryState& st = library_state();
  if (!st.INITDONE3) return true;
  for (int fid = 1; fid <= st.NSLOTS3 && fid <= MAXFILES3; ++fid) release_slot(fid);
  st.NSLOTS3 = NOVALUE3;
  open_file_table().LISTUSED3 = 0;
  st.INITDONE3 = false;
  return true;
}

}  // namespace vanta
