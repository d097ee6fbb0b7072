// The quick-look plot scripts (scripts/plot-track, scripts/plot-grid) drawn
// from real outputs of make_sample, trackprobe and firegrid, their PNGs read
// back by plots_check.py: size in pixels, panels, non-blank content, blank
// cells, and their bad-use exits; without the Python package and, where it
// is built, with it.
#include <gtest/gtest.h>

#include <string>

#include "support/support.hpp"

namespace {

using vanta::test::ProcessResult;
using vanta::test::run_process;
using vanta::test::TempDir;

TEST(PlotScripts, DrawTheProgramsOutputs) {
  TempDir dir;
  const std::string source = VANTA_SOURCE_DIR;
  const ProcessResult r =
      run_process({"/usr/bin/python3", source + "/tests/apps/plots_check.py", source, dir.path().string(),
                   VANTA_MAKE_SAMPLE_EXE, VANTA_TRACKPROBE_EXE, VANTA_FIREGRID_EXE, VANTA_VANTA_CLI_EXE,
                   VANTA_PYTHON_PACKAGE_DIR});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("plots: all checks hold"), std::string::npos) << r.out << r.err;
}

}  // namespace
