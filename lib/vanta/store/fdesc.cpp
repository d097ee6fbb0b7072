/*
 * Defines the global description records FDESC3 and FATTS3 that create and check read.
 */
#include "vanta/store/fdesc.hpp"

namespace vanta {

FileDescription FDESC3;
ExtraAttributes FATTS3;

}  // namespace vanta
