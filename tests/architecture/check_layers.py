#!/usr/bin/env python3
"""Checks the library's layering from its include lines.

Each folder of lib/vanta may include only its own headers and those of the
layers below it:

    capi -> store -> storage -> core -> foundation;   capi -> geo -> foundation

The C API (capi, the public API layer, with its headers vanta.h and, for
MPI runs, vanta_mpi.h) uses the public headers of the layers below it, never
an internal one; no layer below it includes them.  vanta.h is C: it includes
vanta_constants.h and C headers only (mpi.h is vanta_mpi.h's alone).  The
language bindings (bindings/) reach the library through the C API alone:
every C function a Fortran interface binds to is declared in vanta.h or
vanta_mpi.h, and they include no header but vanta_constants.h; the Python
module includes vanta.h and the programs' C entries for a host process
(trackprobe/probe.h, vanta/pairs.h), which are C too, and no C++ header of
the library or the programs.

Public headers (anything not under an `internal/` folder) include no
internal header, the umbrella header holds public headers only, and the
programs use the public headers alone.  The storage-kind markers of the
open-file table are known to the storage kinds only, and netCDF's headers
are included by the core and the storage kinds only; the native binary
kind and the file-type layout reach none of them, not even through the
project's own headers.  Only the exit path (foundation/exit.cpp) ends the
process.

Prints one line per violation and exits 1 when there is any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
LIB = ROOT / "lib" / "vanta"
ALLOWED = {
    "foundation": {"foundation"},
    "core": {"core", "foundation"},
    "storage": {"storage", "core", "foundation"},
    "store": {"store", "storage", "core", "foundation"},
    "geo": {"geo", "foundation"},
    "capi": {"capi", "store", "storage", "core", "foundation", "geo"},
}
# Headers at the top of lib/vanta and who may include them.
TOP_HEADERS = {
    "version.hpp": set(ALLOWED),
    "vanta.h": {"capi"},
    "vanta_mpi.h": {"capi"},
    "vanta_constants.h": {"capi"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"vanta/([^"]+)"')
MARKERS = re.compile(r"\b(BUFFILE3|VIRFILE3|LSTFILE3|BINFILE3|MPIFILE3)\b")
NETCDF_HEADER = re.compile(r"^\s*#\s*include\s*[<\"](netcdf\.h|netcdf_[^>\"]*\.h)[>\"]")
NETCDF_AREAS = {"core", "storage"}
PROCESS_END = re.compile(r"\b(?:std::)?(exit|abort|_Exit|quick_exit|terminate)\s*\(")
EXIT_PATH = LIB / "foundation" / "exit.cpp"
# Files that need no netCDF library at all.
NETCDF_FREE = ["storage/binary*", "storage/internal/binary*", "core/layout.cpp", "core/internal/layout.hpp"]

faults = []


def includes(path):
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".hpp", ".cpp", ".in"))


def area_of(target):
    return target.split("/", 1)[0] if "/" in target else None  # None: vanta.hpp, version.hpp


for area, allowed in ALLOWED.items():
    for path in sources(LIB / area):
        public = "internal" not in path.relative_to(LIB).parts and path.suffix == ".hpp"
        for number, target in includes(path):
            other = area_of(target)
            where = f"{path.relative_to(ROOT)}:{number}"
            if other is not None and other not in allowed:
                faults.append(f"{where}: {area} includes {other} ({target})")
            if other is None and area not in TOP_HEADERS.get(target, set()):
                faults.append(f"{where}: {area} includes {target}")
            if public and "/internal/" in target:
                faults.append(f"{where}: public header includes an internal one ({target})")
            if area == "capi" and "/internal/" in target and other != "capi":
                faults.append(f"{where}: the C API uses an internal header of {other} ({target})")
        if area not in NETCDF_AREAS:
            for number, line in enumerate(path.read_text().splitlines(), 1):
                m = NETCDF_HEADER.match(line)
                if m:
                    faults.append(f"{path.relative_to(ROOT)}:{number}: {area} includes netCDF's {m.group(1)}")
        if path != EXIT_PATH:
            for number, line in enumerate(path.read_text().splitlines(), 1):
                m = PROCESS_END.search(line.split("//", 1)[0])
                if m:
                    faults.append(f"{path.relative_to(ROOT)}:{number}: ends the process ({m.group(1)}) outside the exit path")
        if area != "storage":
            for number, line in enumerate(path.read_text().splitlines(), 1):
                code = line.split("//", 1)[0]
                if MARKERS.search(code) and not (area == "core" and path.name == "parms.hpp"):
                    faults.append(f"{path.relative_to(ROOT)}:{number}: storage-kind marker outside the storage kinds")

def netcdf_path(path, seen):
    """The chain of project headers by which `path` includes a netCDF header, or None."""
    if path in seen:
        return None
    seen.add(path)
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = NETCDF_HEADER.match(line)
        if m:
            return [f"{path.relative_to(ROOT)}:{number} ({m.group(1)})"]
    for number, target in includes(path):
        header = LIB / target
        if header.is_file():
            chain = netcdf_path(header, seen)
            if chain:
                return [f"{path.relative_to(ROOT)}:{number}"] + chain
    return None


for pattern in NETCDF_FREE:
    for path in sorted(LIB.glob(pattern)):
        chain = netcdf_path(path, set())
        if chain:
            faults.append(f"{path.relative_to(ROOT)}: needs no netCDF, yet reaches it: {' -> '.join(chain)}")

for number, target in includes(LIB / "vanta.hpp"):
    if "/internal/" in target:
        faults.append(f"lib/vanta/vanta.hpp:{number}: umbrella header includes {target}")

# The C headers stand alone: vanta.h, and the programs' entries for a host
# process (trackprobe's sampler, vanta pairs), which the Python module
# calls beside the C API.
C_HEADER = LIB / "vanta.h"
HOST_ENTRIES = {"apps/trackprobe/probe.h", "apps/vanta/pairs.h"}
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^">]+)[">]')
for header in [C_HEADER] + [ROOT / h for h in sorted(HOST_ENTRIES)]:
    for number, line in enumerate(header.read_text().splitlines(), 1):
        where = f"{header.relative_to(ROOT)}:{number}"
        m = ANY_INCLUDE.match(line)
        if m and m.group(1) != "vanta/vanta_constants.h" and not re.fullmatch(r"std\w+\.h", m.group(1)):
            faults.append(f"{where}: the C header includes {m.group(1)}")
        if re.search(r"\b(namespace|class|template|std::)\b|\w&", line.split("/*")[0].split("//")[0]):
            faults.append(f"{where}: C++ in the C header")

# The bindings reach the library through the C API alone.  The Fortran
# module binds to functions of vanta.h (or vanta_mpi.h) and includes nothing
# but its constants; the Python module's C++ includes vanta.h, the host
# entries, its own header, pybind11's and the standard library's, and never
# a C++ header of the library or the programs.
C_FUNCTIONS = {
    name
    for header in (C_HEADER, LIB / "vanta_mpi.h")
    for name in re.findall(r"^\w[\w\s\*]*?\b(vanta_\w+)\(", header.read_text(), re.M)
}
BIND = re.compile(r'\bbind\s*\(\s*c\s*,\s*name\s*=\s*["\'](\w+)["\']', re.I)
PYTHON_INCLUDES = {"vanta/vanta.h", "module.hpp"} | HOST_ENTRIES
for path in sorted(p for p in (ROOT / "bindings").rglob("*") if p.is_file()):
    python = path.relative_to(ROOT).parts[1] == "python"
    if python and path.suffix not in (".cpp", ".hpp", ".h"):
        continue
    for number, line in enumerate(path.read_text().splitlines(), 1):
        where = f"{path.relative_to(ROOT)}:{number}"
        for name in BIND.findall(line):
            if name not in C_FUNCTIONS:
                faults.append(f"{where}: binds to {name}, which the C API does not declare")
        m = ANY_INCLUDE.match(line)
        if not m:
            continue
        target = m.group(1)
        if python:
            quoted_include = '"' in line.split("include", 1)[1].split(target)[0]
            if quoted_include and target not in PYTHON_INCLUDES:
                faults.append(f"{where}: the Python module includes {target}, not the C API")
            elif not quoted_include and target.startswith("vanta/"):
                faults.append(f"{where}: the Python module includes {target}, not the C API")
        elif target != "vanta/vanta_constants.h":
            faults.append(f"{where}: a binding includes {target}")

for path in sources(ROOT / "apps"):
    for number, target in includes(path):
        if "/internal/" in target:
            faults.append(f"{path.relative_to(ROOT)}:{number}: program uses an internal header ({target})")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
