#include "vanta/storage/buffers.hpp"

#include "vanta/foundation/log.hpp"

// The step store is not available in this build yet.
namespace vanta {
namespace {
bool unavailable() {
  m3mesgc("BUFFERED files are not available in this build");
  return false;
}
}  // namespace

bool crtbuf3(int) { return unavailable(); }
bool wrbuf3(int, int, int, int, int, const void*) { return unavailable(); }
bool bufcre3(int, int, int, int, const int*, int) { return unavailable(); }
bool bufput3(int, int, int, int, int, const float*) { return unavailable(); }
bool bufput3i(int, int, int, int, int, const int*) { return unavailable(); }
bool bufput3d(int, int, int, int, int, const double*) { return unavailable(); }
bool bufget3(int, int, int, int, int, int, float*) { return unavailable(); }
bool bufget3i(int, int, int, int, int, int, int*) { return unavailable(); }
bool bufget3d(int, int, int, int, int, int, double*) { return unavailable(); }
bool bufxtr3(int, int, int, int, int, int, int, int, int, int, int, int, float*) { return unavailable(); }
bool bufxtr3i(int, int, int, int, int, int, int, int, int, int, int, int, int*) { return unavailable(); }
bool bufxtr3d(int, int, int, int, int, int, int, int, int, int, int, int, double*) { return unavailable(); }
bool bufddt3(int, int, int, int, int, float, float*) { return unavailable(); }
bool bufddt3d(int, int, int, int, int, double, double*) { return unavailable(); }
bool bufint3(int, int, int, int, int, float, float, float*) { return unavailable(); }
bool bufint3d(int, int, int, int, int, double, double, double*) { return unavailable(); }
bool bufintx(int, int, int, int, int, const int*, const int*, const int*, float, float, float*) { return unavailable(); }
bool bufintxd(int, int, int, int, int, const int*, const int*, const int*, double, double, double*) {
  return unavailable();
}
bool bufvgt3(int, int, bool, const int*, const int*, int, int, int) { return unavailable(); }
bool bufvgt3d(int, int, bool, const int*, const int*, int, int, int) { return unavailable(); }
void bufdel3(int) {}

}  // namespace vanta
