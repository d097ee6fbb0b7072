#!/usr/bin/env python3
"""The installed library from a caller's side.

    check_install.py archive SOURCE VERSION MAKE_SAMPLE BUILD LIBDIR
    check_install.py package SOURCE VERSION MAKE_SAMPLE

archive: installs the build tree BUILD (libvanta as an archive) into a
temporary prefix and moves the prefix elsewhere; checks the installed files,
the version every file and program shows, the version requests of the CMake
package and the manual pages; then builds the example consumer
(examples/consumer) against the moved prefix alone: with CMake, and with make
and pkg-config, plain and --static; and the installed C and Fortran model
examples (share/doc/vanta/examples) with CMake and with make and pkg-config
--static (the C++ run time among the private libraries); and the Python
package is imported from the moved prefix and reads the sample.

package: runs scripts/package (libvanta shared, everything under /usr) into a
temporary folder, checks the libraries' sonames and the package's fields,
installs the same build into a temporary prefix and extracts the package
into another; the example consumer and the C and Fortran models are built
against each (CMake and pkg-config), and the extracted programs run; the
Python package is imported from the extracted package (Debian's python3,
PYTHONPATH at its dist-packages) and reads the sample, as itself and through
xarray's engine "vanta", which its metadata names.

Every consumer runs on a file that make_sample writes through the library;
its time series is compared with the file read back through netCDF, and its
grid cell with the position PROJ's `proj` computes.  The C and Fortran
models write their own file: what they print is compared with that file
read back through netCDF and their grid's corners with PROJ's, and the two
print the same.  Prints one line per
check and ends with "install: all checks hold", or exits 1 at the first
failure.
"""
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import netCDF4

SOURCE = pathlib.Path(sys.argv[2])
VERSION = sys.argv[3]
MAKE_SAMPLE = sys.argv[4]
PROGRAMS = ("firegrid", "trackprobe", "vanta")
# The model examples in C and Fortran, installed under share/doc/vanta.
MODELS = ("c", "fortran")
MODEL_FILES = ("CMakeLists.txt", "Makefile")
MODEL_SOURCES = {"c": "model.c", "fortran": "model.f90"}
# What only a library built with MPI installs.
MPI_HEADERS = {"vanta/vanta_mpi.h", "vanta/store/mpi.hpp"}
MPI_EXAMPLE_FILES = ("CMakeLists.txt", "model.cpp", "model.f90")
# The consumer's arguments: variable, column, row, layer, and a point whose
# cell the grid description decides.
VARIABLE, COL, ROW, LAYER = "O3", 12, 9, 2
LON, LAT = -97.5, 39.2


def fail(message):
    print(f"install: FAILED: {message}")
    sys.exit(1)


def ok(message):
    print(f"install: ok: {message}", flush=True)


def run(argv, cwd=None, env=None, expect=0):
    full_env = dict(os.environ, **(env or {}))
    r = subprocess.run([str(a) for a in argv], cwd=cwd, env=full_env, capture_output=True, text=True)
    if expect is not None and r.returncode != expect:
        fail(f"{' '.join(map(str, argv))} ended with status {r.returncode}\n{r.stdout}\n{r.stderr}")
    return r


def public_headers():
    """Every header a caller may include: lib/vanta outside internal/ folders
    (the C API's .h among them)."""
    lib = SOURCE / "lib"
    found = {p.relative_to(lib).as_posix() for p in (lib / "vanta").rglob("*") if p.suffix in (".hpp", ".h")
             and "internal" not in p.parts}
    return found | {"vanta/version.hpp"}


# ---------------------------------------------------------------- the data
def write_sample(work):
    """The sample model day, written by make_sample through the library."""
    data = work / "data"
    data.mkdir()
    env = {"vora_conc": str(data / "conc.nc"), "metcro_3d": str(data / "met3d.nc"),
           "gridcro_2d": str(data / "grid2d.nc"), "LOGFILE": str(data / "make_sample.log")}
    run([MAKE_SAMPLE, data / "GRIDDESC", data / "track.txt"], env=env)
    return data


def expected_output(data):
    """What the consumer must print, from the file read back through netCDF and
    the point placed by PROJ."""
    with netCDF4.Dataset(data / "conc.nc") as ds:
        ds.set_auto_mask(False)
        names = [n for n in ds.variables if n != "TFLAG"]
        v = names.index(VARIABLE)
        steps = ds.dimensions["TSTEP"].size
        head = (f"file MODEL: grid {ds.GDNAM.strip()}, {ds.NCOLS} x {ds.NROWS} cells, {ds.NLAYS} layers, "
                f"{steps} steps of {int(ds.TSTEP):06d} from {int(ds.SDATE)}:{int(ds.STIME):06d}")
        series = [(int(ds["TFLAG"][k, v, 0]), int(ds["TFLAG"][k, v, 1]),
                   float(ds[VARIABLE][k, LAYER - 1, ROW - 1, COL - 1])) for k in range(steps)]
        assert int(ds.GDTYP) == 2, "the sample grid is Lambert conformal conic"
        definition = (f"+proj=lcc +lat_1={ds.P_ALP} +lat_2={ds.P_BET} +lon_0={ds.P_GAM} +lat_0={ds.YCENT} "
                      f"+ellps=GRS80 +units=m +no_defs")
        xorig, yorig, xcell, ycell = float(ds.XORIG), float(ds.YORIG), float(ds.XCELL), float(ds.YCELL)
        grid = ds.GDNAM.strip()
    r = subprocess.run(["proj", "-f", "%.3f"] + definition.split(), input=f"{LON} {LAT}\n", capture_output=True,
                       text=True, check=True)
    x, y = (float(t) for t in r.stdout.split())
    fx, fy = (x - xorig) / xcell, (y - yorig) / ycell
    # The point must sit well inside its cell for the comparison to mean anything.
    for f, cell in ((fx, xcell), (fy, ycell)):
        if min(f - math.floor(f), math.ceil(f) - f) * cell < 100:
            fail(f"the test point lies within 100 m of a cell edge ({x}, {y})")
    cell = (math.floor(fx) + 1, math.floor(fy) + 1, x, y, grid)
    return head, series, cell


def check_run(series_exe, data, expected, label, work):
    """Runs one build of the consumer on the sample file and compares."""
    head, series, (col, row, x, y, grid) = expected
    log = work / f"{label.replace(' ', '_')}.log"
    env = {"MODEL": str(data / "conc.nc"), "GRIDDESC": str(data / "GRIDDESC"), "LOGFILE": str(log)}
    r = run([series_exe, "MODEL", VARIABLE, COL, ROW, LAYER, LON, LAT], env=env)
    lines = [s for s in r.stdout.splitlines() if s and not s.startswith(" ")]
    want_head = [head, f"{VARIABLE} at column {COL}, row {ROW}, layer {LAYER} (ppbV):"]
    if lines[:2] != want_head:
        fail(f"{label}: heading {lines[:2]}, expected {want_head}")
    got = lines[2:2 + len(series)]
    if len(got) != len(series):
        fail(f"{label}: {len(got)} series lines, expected {len(series)}")
    for text, (date, time, value) in zip(got, series):
        d, t, v = text.split()
        if (int(d), int(t)) != (date, time) or not math.isclose(float(v), value, rel_tol=1e-6):
            fail(f"{label}: series line '{text}', expected {date} {time:06d} {value}")
    m = re.fullmatch(r"longitude (\S+), latitude (\S+): column (-?\d+), row (-?\d+) of (\S+) \(x (\S+), y (\S+)\)",
                     lines[2 + len(series)] if len(lines) > 2 + len(series) else "")
    if not m:
        fail(f"{label}: no cell line in {lines[2 + len(series):]}")
    if (int(m[3]), int(m[4]), m[5]) != (col, row, grid) or abs(float(m[6]) - x) > 5 or abs(float(m[7]) - y) > 5:
        fail(f"{label}: '{m[0]}', expected column {col}, row {row} of {grid} (x {x:.1f}, y {y:.1f})")
    if "Normal Completion of program SERIES" not in log.read_text():
        fail(f"{label}: the log does not end normally")
    ok(f"{label}: {len(series)} values of {VARIABLE} as netCDF holds them; column {col}, row {row} as PROJ places it")


# ----------------------------------------------------------- the consumers
def needed_libraries(exe):
    dynamic = run(["readelf", "-d", exe]).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def check_linkage(exe, shared, label, library="libvanta"):
    """A shared build's program needs `library` by its soname (and whatever
    else of vanta it needs by soname too); an archive's needs none."""
    needed = sorted(n for n in needed_libraries(exe) if n.startswith("libvanta"))
    if shared:
        good = f"{library}.so.{soversion()}" in needed and all(n.endswith(f".so.{soversion()}") for n in needed)
    else:
        good = not needed
    if not good:
        fail(f"{label}: links {needed or 'no libvanta'}, expected {library + '.so' if shared else 'the archive'}")


def soversion():
    major, minor, _ = VERSION.split(".")
    return f"{major}.{minor}" if major == "0" else major


def build_with_cmake(prefix, work, label, example=SOURCE / "examples" / "consumer", program="series"):
    build = work / f"cmake-{label.replace(' ', '_')}"
    run(["cmake", "-S", example, "-B", build, f"-DCMAKE_PREFIX_PATH={prefix}",
         "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF", "-DCMAKE_BUILD_TYPE=Release"])
    cache = (build / "CMakeCache.txt").read_text()
    found = re.search(r"^vanta_DIR:PATH=(.*)$", cache, re.M)
    if not found or not pathlib.Path(found[1]).resolve().is_relative_to(prefix.resolve()):
        fail(f"{label}: CMake found vanta at {found and found[1]}, not under {prefix}")
    run(["cmake", "--build", build])
    return build / program


def build_with_make(pkgconfig_dir, work, label, static=False, example=SOURCE / "examples" / "consumer",
                    program="series"):
    build = work / f"make-{label.replace(' ', '_')}"
    build.mkdir()
    args = ["make", "-f", example / "Makefile", f"PKG_CONFIG_PATH={pkgconfig_dir}"]
    run(args + (["STATIC=1"] if static else []), cwd=build)
    return build / program


def check_umbrella_alone(prefix, work, label):
    """The installed headers compile on their own: only <vanta/vanta.hpp>, or
    <vanta/vanta.h> as C99, only the prefix's include folder."""
    source = work / "umbrella.cpp"
    source.write_text("#include <vanta/vanta.hpp>\nint main() { return vanta::NAMLEN3 == 16 ? 0 : 1; }\n")
    run(["g++", "-std=c++20", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", f"-I{prefix / 'include'}", source],
        cwd=work)
    source = work / "capi.c"
    source.write_text("#include <vanta/vanta.h>\nint main(void) { return VANTA_NAMLEN3 == 16 ? 0 : 1; }\n")
    run(["gcc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", f"-I{prefix / 'include'}",
         source], cwd=work)
    ok(f"{label}: <vanta/vanta.hpp>, and <vanta/vanta.h> as C99, compile with the prefix's include folder alone")


# ---------------------------------------------------------- the C and Fortran models
MODEL_HEAD = re.compile(r"MODEL_OUT: grid (\S+), (\d+) x (\d+) cells, (\d+) layers, (\d+) steps of (\d{6}) "
                        r"from (\d+):(\d{6})")
MODEL_HALF = re.compile(r"  (\d+):(\d{6}) .{24} +(\S+) between (\S+) and (\S+)")
MODEL_CORNER = re.compile(r"  (south-west|south-east|north-east|north-west) +(\S+) +(\S+)")


def corners_by_proj(ds):
    """The grid's corners in longitude and latitude as PROJ's `proj` inverts
    them, for the model's Lambert grid on GRS 1980."""
    definition = (f"+proj=lcc +lat_1={ds.P_ALP} +lat_2={ds.P_BET} +lon_0={ds.P_GAM} +lat_0={ds.YCENT} "
                  f"+ellps=GRS80 +units=m +no_defs")
    west, south = float(ds.XORIG), float(ds.YORIG)
    east, north = west + ds.NCOLS * float(ds.XCELL), south + ds.NROWS * float(ds.YCELL)
    points = {"south-west": (west, south), "south-east": (east, south), "north-east": (east, north),
              "north-west": (west, north)}
    r = subprocess.run(["proj", "-I", "-f", "%.6f"] + definition.split(),
                       input="".join(f"{x} {y}\n" for x, y in points.values()), capture_output=True, text=True,
                       check=True)
    return {name: tuple(float(v) for v in line.split()) for name, line in zip(points, r.stdout.splitlines())}


def check_model(exe, language, work, label, shown, env):
    """Runs a model example; what it prints against the file it wrote, read
    back through netCDF.  `shown` keeps the first model's lines: every model
    prints the same."""
    folder = work / f"run-{label.replace(' ', '_').replace(',', '')}"
    folder.mkdir()
    r = run([exe], cwd=folder, env=dict(env, MODEL_OUT="model.nc", LOGFILE="model.log"))
    lines = [s for s in r.stdout.splitlines() if s and not s.startswith("     ")]
    with netCDF4.Dataset(folder / "model.nc") as ds:
        ds.set_auto_mask(False)
        steps = ds.dimensions["TSTEP"].size
        head = (f"MODEL_OUT: grid {ds.GDNAM.strip()}, {ds.NCOLS} x {ds.NROWS} cells, {ds.NLAYS} layers, {steps} steps "
                f"of {int(ds.TSTEP):06d} from {int(ds.SDATE)}:{int(ds.STIME):06d}")
        o3 = ds["O3"][:, 0, 1, 2]  # column 3, row 2, layer 1
        flags = ds["TFLAG"][:, 0, :]
        corners = corners_by_proj(ds)
    if not lines or lines[0] != head:
        fail(f"{label}: first line {lines[:1]}, the file says {head}")
    halves = [MODEL_HALF.fullmatch(line) for line in lines[2:]]
    halves = [m for m in halves if m]
    if not halves:
        fail(f"{label}: no half-hour lines in {lines}")
    for m in halves:
        date, time, value, low, high = int(m[1]), int(m[2]), float(m[3]), float(m[4]), float(m[5])
        k = next((i for i in range(steps - 1) if (flags[i][0], flags[i][1] + 3000) == (date, time)), None)
        if k is None or (low, high) != (round(float(o3[k]), 4), round(float(o3[k + 1]), 4)) or \
                abs(value - (o3[k] + o3[k + 1]) / 2) > 5e-5:
            fail(f"{label}: '{m[0]}', the file holds {o3[k] if k is not None else '?'} and "
                 f"{o3[k + 1] if k is not None else '?'} around {date}:{time:06d}")
    found = {m[1]: (float(m[2]), float(m[3])) for m in map(MODEL_CORNER.fullmatch, lines) if m}
    if set(found) != set(corners) or any(abs(found[k][i] - corners[k][i]) > 1e-4 for k in found for i in (0, 1)):
        fail(f"{label}: corners {found}, PROJ's {corners}")
    if "Normal Completion of program MODEL" not in (folder / "model.log").read_text():
        fail(f"{label}: the log does not end normally")
    if shown and lines != shown:
        fail(f"{label} prints\n" + "\n".join(lines) + "\nother models print\n" + "\n".join(shown))
    shown[:] = lines
    ok(f"{label}: {steps} hourly steps in the file, {len(halves)} half-hour values midway between them, "
       f"the corners where PROJ puts them")


def check_models(prefix, libdir, work, label, shared, env):
    """The installed C and Fortran models, built with CMake and with make and
    pkg-config (--static against the archive), run in the environment
    `env`."""
    shown = []
    for language in MODELS:
        example = prefix / "share" / "doc" / "vanta" / "examples" / language
        library = "libvanta_fortran" if language == "fortran" else "libvanta"
        exe = build_with_cmake(prefix, work, f"{label} {language} model", example, "model")
        check_linkage(exe, shared, f"{label}, {language} model, CMake", library)
        check_model(exe, language, work, f"{label}, {language} model, CMake", shown, env)
        exe = build_with_make(prefix / libdir / "pkgconfig", work, f"{label} {language} model", not shared, example,
                              "model")
        check_linkage(exe, shared, f"{label}, {language} model, pkg-config", library)
        check_model(exe, language, work, f"{label}, {language} model, pkg-config{'' if shared else ' --static'}",
                    shown, env)


def check_consumers(prefix, libdir, data, expected, work, label, shared, model_env=None):
    check_umbrella_alone(prefix, work, label)
    exe = build_with_cmake(prefix, work, f"{label} cmake")
    check_linkage(exe, shared, f"{label}, CMake")
    check_run(exe, data, expected, f"{label}, CMake", work)
    pkgconfig = prefix / libdir / "pkgconfig"
    variants = [("pkg-config", False)] + ([] if shared else [("pkg-config --static", True)])
    for name, static in variants:
        exe = build_with_make(pkgconfig, work, f"{label} {name}", static)
        check_linkage(exe, shared, f"{label}, {name}")
        check_run(exe, data, expected, f"{label}, {name}", work)
    check_models(prefix, libdir, work, label, shared, model_env or {})


# ------------------------------------------------------ the installed files
PYTHON_SITE = "lib/python3/dist-packages"


def python_files():
    """The Python package's installed files, under the site folder."""
    names = sorted(p.name for p in (SOURCE / "bindings" / "python" / "vanta").glob("*.py"))
    files = {f"{PYTHON_SITE}/vanta/{n}" for n in names}
    files |= {f"{PYTHON_SITE}/vanta-{VERSION}.dist-info/{n}" for n in ("METADATA", "entry_points.txt")}
    return files


# Run by the installed package's interpreter: every step of the sample's O3
# through vanta.File against netCDF4, the same through the xarray entry point.
PYTHON_SCRIPT = """
import sys, netCDF4, numpy, xarray, vanta
path = sys.argv[1]
with netCDF4.Dataset(path) as nc:
    flags, o3 = nc["TFLAG"][:, 0, :], numpy.asarray(nc["O3"][:])
with vanta.File(path) as f:
    for (jdate, jtime), values in zip(flags, o3):
        assert (f.read("O3", (int(jdate), int(jtime))) == values).all()
with xarray.open_dataset(path, engine="vanta") as ds:
    assert (ds["O3"].values == o3).all()
print(vanta.__file__)
"""


def check_python(site, data, label, env=None):
    """Imports the installed package with Debian's interpreter and reads the
    sample through it."""
    r = run(["/usr/bin/python3", "-c", PYTHON_SCRIPT, data / "conc.nc"],
            env=dict(env or {}, PYTHONPATH=str(site), PYTHONDONTWRITEBYTECODE="1", LOGFILE=str(data / f"{label}.log")))
    # The library's start-up banner comes first on standard output.
    imported = r.stdout.strip().splitlines()[-1] if r.stdout.strip() else ""
    if not imported.startswith(str(site)):
        fail(f"{label}: the package imported from {imported!r}, not {site}")
    ok(f"{label}: the Python package reads the sample as netCDF4 does, also through xarray's engine vanta")


def check_files(prefix, libdir):
    files = {p.relative_to(prefix).as_posix() for p in prefix.rglob("*") if not p.is_dir()}
    # A library built with MPI (its vanta.pc requires MPI) has the MPI
    # entries' headers and the model example on many processes.
    with_mpi = "mpi-c" in (prefix / libdir / "pkgconfig" / "vanta.pc").read_text()
    headers = {"include/" + h for h in public_headers() if with_mpi or h not in MPI_HEADERS}
    fixed = headers | {f"{libdir}/libvanta.a", f"{libdir}/pkgconfig/vanta.pc", "include/vanta/vanta.mod",
                       f"{libdir}/libvanta_fortran.a", f"{libdir}/pkgconfig/vanta-fortran.pc",
                       f"{libdir}/cmake/vanta/vantaConfig.cmake", f"{libdir}/cmake/vanta/vantaConfigVersion.cmake",
                       f"{libdir}/cmake/vanta/vantaTargets.cmake", "share/doc/vanta/README.md"}
    fixed |= {f"bin/{p}" for p in PROGRAMS} | {f"share/man/man1/{p}.1" for p in PROGRAMS}
    guide = {"share/doc/vanta/guide/" + p.relative_to(SOURCE / "docs" / "guide").as_posix()
             for p in (SOURCE / "docs" / "guide").rglob("*") if p.is_file()}
    fixed |= guide
    fixed |= python_files()
    module = {f for f in files if re.fullmatch(rf"{PYTHON_SITE}/vanta/_vanta\.[\w.-]+\.so", f)}
    examples = {f"share/doc/vanta/examples/{m}/{f}" for m in MODELS for f in MODEL_FILES + (MODEL_SOURCES[m],)}
    if with_mpi:
        examples |= {f"share/doc/vanta/examples/mpi/{f}" for f in MPI_EXAMPLE_FILES}
    fixed |= examples
    per_config = {f for f in files if re.fullmatch(rf"{re.escape(libdir)}/cmake/vanta/vantaTargets-\w+\.cmake", f)}
    missing, extra = fixed - files, files - fixed - per_config - module
    if missing or extra or len(per_config) != 1 or len(module) != 1:
        fail(f"installed files: missing {sorted(missing)}, unexpected {sorted(extra)}, per-build {sorted(per_config)}")
    ok(f"installed files: {len(headers)} public headers (no internal one), the archives, the Fortran module, "
       f"package files, {len(PROGRAMS)} programs and manual pages, README, the user guide's {len(guide)} files, "
       f"the {len(examples)} files of the C, Fortran{' and MPI' if with_mpi else ''} examples")


def check_versions(prefix, libdir, work):
    text = (prefix / "include/vanta/version.hpp").read_text()
    if f'#define VANTA_VERSION_STRING "{VERSION}"' not in text:
        fail("version.hpp does not carry the project version")
    for package in ("vanta", "vanta-fortran"):
        r = run(["pkg-config", "--modversion", package], env={"PKG_CONFIG_PATH": str(prefix / libdir / "pkgconfig")})
        if r.stdout.strip() != VERSION:
            fail(f"pkg-config --modversion {package}: {r.stdout.strip()}")
    for program in ("firegrid", "trackprobe", "vanta"):
        r = run([prefix / "bin" / program, "--version"])
        if r.stdout.strip() != f"{program} (vanta) {VERSION}":
            fail(f"{program} --version: {r.stdout.strip()}")
    # Version requests of the CMake package: a 0.x release answers only its
    # own minor version.
    project = work / "request"
    project.mkdir()
    major, minor, _ = VERSION.split(".")
    requests = {f"{major}.{minor}": True, VERSION: True, f"{major}.{int(minor) + 1}": False}
    if int(minor) > 0:
        requests[f"{major}.{int(minor) - 1}"] = False
    lines = ["cmake_minimum_required(VERSION 3.22)", "project(request LANGUAGES CXX)"]
    for i, wanted in enumerate(requests):
        lines += [f"find_package(vanta {wanted} CONFIG QUIET)", f'message(STATUS "request {wanted}: ${{vanta_FOUND}}")',
                  "unset(vanta_FOUND)", "unset(vanta_DIR CACHE)"]
    (project / "CMakeLists.txt").write_text("\n".join(lines) + "\n")
    r = run(["cmake", "-S", project, "-B", project / "build", f"-DCMAKE_PREFIX_PATH={prefix}",
             "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF"])
    for wanted, found in requests.items():
        shown = "1" if found else "0"
        if f"request {wanted}: {shown}" not in r.stdout:
            fail(f"find_package(vanta {wanted}) should {'' if found else 'not '}find {VERSION}\n{r.stdout}")
    ok(f"version {VERSION} in version.hpp, vanta.pc, vanta-fortran.pc and the programs; find_package answers "
       + ", ".join(f"{w} {'yes' if f else 'no'}" for w, f in requests.items()))


def check_manual_pages(mandir):
    for program in PROGRAMS:
        page = mandir / f"{program}.1"
        r = run(["man", "--warnings", "-l", page], env={"MANWIDTH": "80", "MANPAGER": "cat", "LC_ALL": "C.UTF-8"})
        if r.stderr.strip():
            fail(f"man -l {page}: {r.stderr.strip()}")
        text = re.sub(r"\s+", " ", re.sub(r".\x08", "", r.stdout))
        for wanted in ("NAME", f"{program} - ", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "SEE ALSO",
                       f"vanta {VERSION}"):
            if wanted not in text:
                fail(f"man -l {page}: no '{wanted}' in\n{text}")
    ok(f"manual pages of {', '.join(PROGRAMS)}: man -l shows them without warnings")


# ---------------------------------------------------------------- the runs
def archive(work):
    build, libdir = pathlib.Path(sys.argv[5]), sys.argv[6]
    staged = work / "staged"
    run(["cmake", "--install", build, "--prefix", staged])
    prefix = work / "moved" / "prefix"
    prefix.parent.mkdir()
    staged.rename(prefix)  # the prefix works wherever it is moved
    check_files(prefix, libdir)
    check_versions(prefix, libdir, work)
    check_manual_pages(prefix / "share" / "man" / "man1")
    data = write_sample(work)
    check_consumers(prefix, libdir, data, expected_output(data), work, "archive", shared=False)
    check_python(prefix / PYTHON_SITE, data, "archive")


def package(work):
    out = work / "out"
    r = run([SOURCE / "scripts" / "package", out], env={"VANTA_PACKAGE_BUILD_DIR": str(work / "build")})
    ok("scripts/package: " + r.stdout.strip().splitlines()[-1])
    deb = out / f"vanta_{VERSION}_amd64.deb"
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"]).stdout
    for wanted in ("Package: vanta", f"Version: {VERSION}", "Architecture: amd64", "libnetcdf-dev", "libnetcdf19",
                   "libc6", "libstdc++6", "libgfortran5", "libopenmpi-dev", "libpnetcdf-dev", "libpnetcdf0d"):
        if wanted not in fields:
            fail(f"package fields: no '{wanted}' in\n{fields}")
    ok("package fields: name, version, architecture, and the dependencies on netCDF, MPI, PnetCDF and the C++ "
       "and Fortran run times")

    data = write_sample(work)
    expected = expected_output(data)
    multiarch = run(["gcc", "-print-multiarch"]).stdout.strip()
    libdir = f"lib/{multiarch}"

    installed = work / "installed"
    run(["cmake", "--install", work / "build", "--prefix", installed])
    root = work / "extracted"
    run(["dpkg-deb", "-x", deb, root])
    for label, prefix in (("shared", installed), ("package", root / "usr")):
        for name in ("libvanta", "libvanta_fortran"):
            library = prefix / libdir / f"{name}.so.{VERSION}"
            soname = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", run(["readelf", "-d", library]).stdout)
            links = {n: os.readlink(prefix / libdir / n) for n in (f"{name}.so", f"{name}.so.{soversion()}")}
            if not soname or soname[1] != f"{name}.so.{soversion()}" or links != {
                    f"{name}.so": f"{name}.so.{soversion()}", f"{name}.so.{soversion()}": f"{name}.so.{VERSION}"}:
                fail(f"{label}: {name} soname {soname and soname[1]}, links {links}")
            ok(f"{label}: {name}.so -> {name}.so.{soversion()} -> {name}.so.{VERSION}, "
               f"soname {name}.so.{soversion()}")
        # The package's build puts its libraries in a folder the system
        # searches, so libvanta_fortran carries no run path to libvanta: here,
        # away from /usr, the models find it through LD_LIBRARY_PATH.
        check_consumers(prefix, libdir, data, expected, work, label, shared=True,
                        model_env={"LD_LIBRARY_PATH": str(prefix / libdir)})
    for program in ("firegrid", "trackprobe"):
        r = run([root / "usr" / "bin" / program, "--version"], env={"LD_LIBRARY_PATH": str(root / "usr" / libdir)})
        if r.stdout.strip() != f"{program} (vanta) {VERSION}":
            fail(f"packaged {program} --version: {r.stdout.strip()}")
    check_manual_pages(root / "usr" / "share" / "man" / "man1")
    ok("packaged programs run on the packaged library")
    check_python(root / "usr" / PYTHON_SITE, data, "package", env={"LD_LIBRARY_PATH": str(root / "usr" / libdir)})


def main():
    work = pathlib.Path(tempfile.mkdtemp(prefix="vanta-install."))
    try:
        {"archive": archive, "package": package}[sys.argv[1]](work)
    finally:
        if os.environ.get("VANTA_KEEP_TEMP"):
            print(f"install: work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("install: all checks hold")


if __name__ == "__main__":
    main()
