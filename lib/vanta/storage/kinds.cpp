// The storage kinds: which kind a slot holds, which kind a path value
// selects, and what a kind does where it has nothing of its own.
#include <string>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/storage/internal/binary.hpp"
#include "vanta/storage/internal/buffers.hpp"
#include "vanta/storage/internal/dict.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/list.hpp"
#include "vanta/storage/internal/netcdf.hpp"

namespace vanta {
namespace {

// Slots that hold no file: a virtual file (open3 refuses them) or a slot
// whose file is gone (a failed open leaves NOVALUE3 behind).  Nothing can
// be read, written or closed there.
class NoFile final : public StorageKind {
 public:
  NoFile(int marker, const char* access) : marker_(marker), access_(access) {}
  int marker() const override { return marker_; }
  bool open(int, const OpenRequest&) const override { return false; }
  bool create(int, const std::string&, std::string_view) const override { return false; }
  bool describe(int, std::string_view) const override { return true; }
  std::string access_line(const FileSlot& slot, const std::string& access) const override {
    return access_ ? access_ + access : "NetCDF ID: " + right(slot.NCID3, 9) + "  opened as " + access;
  }
  bool read_flags(int, int, int, int*, const FlagRequest&) const override { return false; }
  bool read_values(int, int, const int*, const int*, int, int, void*) const override { return false; }
  bool write_values(int, int, const int*, int, const int*, const int*, int, const void*) const override {
    return false;
  }
  bool sync(int, bool) const override { return true; }
  CloseResult close(int) const override { return {}; }

 private:
  int marker_;
  const char* access_;  // the open report's text, or none
};

const NoFile& no_file() {
  static const NoFile kind(NOVALUE3, nullptr);
  return kind;
}

const NoFile& virtual_file() {
  static const NoFile kind(VIRFILE3, "VIRTUAL \"file\" opened as ");
  return kind;
}

void warn(std::string_view text) { m3warn("OPEN3", 0, 0, text); }

}  // namespace

// The one place where a slot's marker is turned into its kind.
const StorageKind& kind_of(int fid) {
  const FileSlot& slot = open_file_table().slot(fid);
  switch (slot.NCID3) {
    case BUFFILE3: return buffered_kind();
    case LSTFILE3: return list_kind();
    case BINFILE3: return binary_kind();
    case VIRFILE3: return virtual_file();
    default:
      if (slot.NCID3 < 0) return no_file();
      if (slot.FTYPE == DCTNRY3) return dictionary_kind();
      return netcdf_kind();
  }
}

PathPrefix path_prefix(std::string_view path) {
  const std::string prefix = upper(path.substr(0, 8));
  if (prefix == "BUFFERED") return PathPrefix::buffered;
  if (prefix == "VIRTUAL ") return PathPrefix::virtual_file;
  if (prefix.starts_with("BIN:")) return PathPrefix::binary;
  if (prefix.starts_with("LIST:")) return PathPrefix::list;
  return PathPrefix::none;
}

std::size_t file_prefix_length(PathPrefix prefix) { return prefix == PathPrefix::binary ? 4 : 0; }

const StorageKind* select_kind(int fid, std::string& path, std::string_view name, int fstatus) {
  FileSlot& slot = open_file_table().slot(fid);
  const PathPrefix prefix = path_prefix(path);
  const StorageKind* kind = &netcdf_kind();
  if (prefix == PathPrefix::buffered) {
    kind = &buffered_kind();
  } else if (prefix == PathPrefix::virtual_file) {
    warn("VIRTUAL files not implemented in this VANTA version");
    return nullptr;
  } else if (prefix == PathPrefix::binary) {
    kind = &binary_kind();
    path = path.substr(file_prefix_length(prefix));
  } else if (prefix == PathPrefix::list) {
    if (fstatus != FSREAD3) {
      m3msg2(std::string(name) + ":" + std::string(trim(path)));
      warn("LIST-File not readonly.");
      return nullptr;
    }
    kind = &list_kind();
  }
  slot.NCID3 = kind->marker();
  return kind;
}

const StorageKind& creating_kind(int fid) {
  const FileSlot& slot = open_file_table().slot(fid);
  if (slot.NCID3 < 0) return kind_of(fid);
  return FDESC3.FTYPE == DCTNRY3 ? static_cast<const StorageKind&>(dictionary_kind()) : netcdf_kind();
}

bool read_step_values(int fid, int vid, const int* start, const int* count, int size, void* buffer) {
  const layout::FileType* type = layout::file_type(open_file_table().slot(fid).FTYPE);
  if (!type || !type->interpolated) return false;
  const int rank = static_cast<int>(type->data.size()) + 1;
  return kind_of(fid).read_values(fid, vid, start, count, rank, size, buffer);
}

std::string flag_write_failure(int fid, int vid) {
  const FileSlot& slot = open_file_table().slot(fid);
  const int index = vid < 1 ? 1 : vid;
  const std::string vname = index <= static_cast<int>(slot.vars.size()) ? slot.var(index).VNAME : std::string(QMARK3);
  return "WRTFLAG:  Error writing time-flag for vble " + vname + "from file " + slot.LNAME3;
}

void forget_slot(int fid) {
  bufdel3(fid);
  dict_forget(fid);
  list_forget_member(fid);
  release_slot(fid);
}

// ------------------------------------------------------- what kinds share

bool StorageKind::exec_id(int, std::string& text) const {
  text = pad(library_state().EXECID3, DESCLEN3);
  return true;
}

VerticalGrid StorageKind::vertical_grid(int fid, bool) const {
  const FileSlot& s = open_file_table().slot(fid);
  VerticalGrid g;
  g.vgtyp = s.VGTYP;
  g.vgtop = s.VGTOP;
  g.levels.assign(s.VGLVLS.begin(), s.VGLVLS.end());
  return g;
}

bool StorageKind::resolve(int&, int, int, int) const { return true; }

int StorageKind::record_of(int, int checked, int, int) const { return checked; }

bool StorageKind::write_entry(int, std::string_view) const { return false; }

bool StorageKind::write_flags(int fid, int, const int*, int) const {
  m3msg2("WRTFLAG:  invalid file type for " + open_file_table().slot(fid).LNAME3);
  return false;
}

bool StorageKind::write_list(int, std::size_t, const int*, const int*, int, const void*, const char*) const {
  return true;  // no auxiliary lists are kept
}

}  // namespace vanta
