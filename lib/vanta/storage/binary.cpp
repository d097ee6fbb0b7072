#include "vanta/storage/binary.hpp"

#include "vanta/foundation/log.hpp"

// Native binary files are not available in this build yet: every entry
// point reports so and fails.
namespace vanta {
namespace {
int unavailable(const char* routine) {
  m3mesgc((std::string(routine) + ":  native binary files are not available in this build").c_str());
  return 0;
}
}  // namespace

int initbin3(std::string_view, int, int) { return 1; }
int crtbin3(std::string_view, int) { return unavailable("CRTBIN3"); }
int opnbin3(std::string_view, int, int) { return unavailable("OPNBIN3"); }
int dscbin3(int) { return unavailable("DSCBIN3"); }
int rdbflag(int, int, int, int*) { return unavailable("RDBFLAG"); }
int wrbflag(int, int, int, const int*) { return unavailable("WRBFLAG"); }
int rdbvars(int, int, int, int, void*) { return unavailable("RDBVARS"); }
int wrbvars(int, int, int, const void*) { return unavailable("WRBVARS"); }
int xtrbin3(int, int, int, int, int, int, int, int, int, void*) { return unavailable("XTRBIN3"); }
int wrbpatch(int, int, int, int, int, int, int, const void*) { return unavailable("WRBPATCH"); }
int flushbin3(int) { return unavailable("FLUSHBIN3"); }
int closebin3(int) { return unavailable("CLOSEBIN3"); }

}  // namespace vanta
