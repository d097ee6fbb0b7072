// The vanta library's public routines: the log, messages and exit, settings
// and logical names, the calendar, the gridded file store with its storage
// kinds, grid descriptions and map projections.  Internals live in the
// `internal/` headers of each area and are not part of this interface.
#pragma once

#include "vanta/version.hpp"

#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/exit.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/foundation/values.hpp"

#include "vanta/core/fdesc.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/core/table.hpp"

#include "vanta/storage/binary.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/storage/list.hpp"

#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/create.hpp"
#include "vanta/store/header.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/report.hpp"
#include "vanta/store/write.hpp"

#include "vanta/geo/engine.hpp"
#include "vanta/geo/griddesc.hpp"
#include "vanta/geo/lambert.hpp"
#include "vanta/geo/spheres.hpp"
#include "vanta/geo/transform.hpp"
