/*
 * Defines the process-wide description record and extra-attribute tables, and registers a
 * Core-layer lifecycle step that puts both back to their default-constructed state.
 */
#include "vanta/core/fdesc.hpp"

#include "vanta/foundation/internal/lifecycle.hpp"

namespace vanta {

FileDescription FDESC3;
ExtraAttributes FATTS3;

namespace {
const lifecycle::Registration registration{{lifecycle::Layer::Core, [] {
                                              FDESC3 = FileDescription{};
                                              FATTS3 = ExtraAttributes{};
                                            }}};
}  // namespace

}  // namespace vanta
