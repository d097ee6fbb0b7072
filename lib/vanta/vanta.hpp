// Everything the programs use from the vanta library.
#pragma once

#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/fdesc.hpp"
#include "vanta/store/parms.hpp"
#include "vanta/store/table.hpp"
