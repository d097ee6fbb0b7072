// What the golden-log tests share: a case's fresh library and folder, and
// the comparison of its log with the text kept in golden/.
//
// The temporary folder of a case is shown as $DIR and the netCDF library's
// version text as $NETCDF.  VANTA_UPDATE_GOLDEN=1 rewrites the texts from
// what the library writes now (for a deliberate change, reviewed in the diff).
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "foundation/child.hpp"
#include "support/support.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::test {

inline std::string golden_path(const std::string& name) {
  return std::string(VANTA_SOURCE_DIR) + "/tests/messages/golden/" + name + ".txt";
}

inline void replace_all(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The text with what differs between machines and runs named instead: the
// folder, netCDF's version, and the netCDF ids of files (which depend on
// the files other cases left open), each id in its field's width.
inline std::string normalised(std::string text, const TempDir& dir) {
  replace_all(text, dir.path().string(), "$DIR");
  replace_all(text, "netCDF version " + std::string(trim(nc_inq_libvers())), "netCDF version $NETCDF");
  static const std::regex ncid("(NetCDF ID: |netCDF ID     )( *)([0-9]+)");
  std::string out;
  auto at = text.cbegin();
  for (std::sregex_iterator m(text.begin(), text.end(), ncid), end; m != end; ++m) {
    out.append(at, (*m)[0].first);
    const std::size_t width = static_cast<std::size_t>((*m)[2].length() + (*m)[3].length());
    out += (*m)[1].str() + std::string(width > 5 ? width - 5 : 0, ' ') + "$NCID";
    at = (*m)[0].second;
  }
  out.append(at, text.cend());
  return out;
}

inline void expect_golden(const std::string& name, const std::string& text) {
  const std::string path = golden_path(name);
  const char* update = std::getenv("VANTA_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    write_file(path, text);
    return;
  }
  EXPECT_EQ(read_file(path), text) << "golden text " << path;
}

// Settings every case starts from: the log in a file of a new folder, no
// execution id, no scenario file.
struct Case {
  SilentStdout silent;
  TempDir dir;
  ScopedEnv execution_id{"EXECUTION_ID", std::nullopt};
  ScopedEnv scenfile{"SCENFILE", dir.file("no-scenario")};
  FreshLibrary lib{dir};

  void expect(const std::string& name) { expect_golden(name, normalised(lib.log_text(), dir)); }
};

}  // namespace vanta::test
