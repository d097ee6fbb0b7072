#!/usr/bin/env python3
"""The user guide (docs/guide) against the programs of a build.

    check_guide.py SOURCE APPS_DIR MAKE_SAMPLE PKG_CONFIG_DIR [PYTHON_PACKAGE_DIR]

The guide's Markdown marks what it shows with an HTML comment on the line
before a fenced block:

    <!-- file: PATH -->          the block is the file docs/guide/PATH
    <!-- run: DIR status=N -->   the block is a shell script, run in (a copy
                                 of) docs/guide/DIR; it ends with status N

PATH and DIR are relative to docs/guide; ../../examples/c,
../../examples/fortran and ../../examples/mpi are the source tree's C,
Fortran and MPI examples (which an installation keeps in
share/doc/vanta/examples).
    <!-- lines: WHERE [start|all] -->
                                 the block's lines are lines of WHERE (stdout
                                 or stderr of the last run, or a file in its
                                 folder): consecutive lines, "..." skipping
                                 any number; `start`: from the first line;
                                 `all`: the whole of it.  Trailing blanks
                                 do not count.

The examples folder and the C and Fortran examples are copied to a
temporary folder (in the places they have in the source tree), the sample
model day is written into its trackprobe folder by MAKE_SAMPLE, and the
chapters' blocks run in the order of the guide's contents, with the programs
of APPS_DIR on the PATH and PKG_CONFIG_DIR holding a vanta.pc and a
vanta-fortran.pc of the build tree (so that the library examples are built
by the guide's own commands), `python3` the interpreter that runs this check
and PYTHON_PACKAGE_DIR (the build tree's Python package) on its path; a
build without the package (a sanitizer build) runs every chapter but the
Python one.

Besides: every example file (of the guide's and of the C and Fortran
examples) is shown, every link and anchor leads somewhere,
the README links the guide, trackprobe's settings are those of its --help,
firegrid's gridded file holds what the detection rules the guide states give,
and every row of the message tables (docs/guide/messages.md) is provoked by a
case below: its status, and its text in the stream the row names.

Prints one line per check and ends with "guide: all checks hold", or lists
the failures and exits 1.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import netCDF4

SOURCE = pathlib.Path(sys.argv[1])
APPS = pathlib.Path(sys.argv[2])
MAKE_SAMPLE = sys.argv[3]
PKG_CONFIG_DIR = sys.argv[4]
PYTHON_PACKAGE_DIR = sys.argv[5] if len(sys.argv) > 5 else None
GUIDE = SOURCE / "docs" / "guide"
# The source tree's examples the guide shows, by their path from the guide.
SOURCE_EXAMPLES = ("../../examples/c", "../../examples/fortran", "../../examples/mpi")

failures = []


def fail(message):
    failures.append(message)
    print(f"guide: FAILED: {message}", flush=True)


def ok(message):
    print(f"guide: ok: {message}", flush=True)


# ------------------------------------------------------------ the Markdown
DIRECTIVE = re.compile(r"^<!-- (file|run|lines): (.*?) -->$")


class Block:
    def __init__(self, chapter, line, kind, args, text):
        self.chapter, self.line, self.kind, self.args, self.text = chapter, line, kind, args.split(), text

    def where(self):
        return f"{self.chapter.name}:{self.line}"


def blocks(chapter):
    """The marked fenced blocks of a chapter, in order."""
    lines = chapter.read_text().splitlines()
    found, i = [], 0
    while i < len(lines):
        m = DIRECTIVE.match(lines[i])
        if m:
            j = i + 1
            if j >= len(lines) or not lines[j].startswith("```"):
                fail(f"{chapter.name}:{i + 1}: a directive without a fenced block after it")
                i += 1
                continue
            end = j + 1
            while end < len(lines) and lines[end] != "```":
                end += 1
            found.append(Block(chapter, i + 1, m[1], m[2], "\n".join(lines[j + 1:end])))
            i = end
        i += 1
    return found


def tables(chapter, first_header):
    """The rows (lists of cells) of the tables whose first header cell is
    `first_header`."""
    rows, inside = [], False
    for line in chapter.read_text().splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            inside = False
        elif cells[0] == first_header:
            inside = True
        elif inside and not set(cells[0]) <= {"-"}:
            rows.append(cells)
    return rows


def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    return {slug(line.lstrip("#")) for line in path.read_text().splitlines() if line.startswith("#")}


def check_links(chapters):
    count = 0
    for chapter in chapters + [SOURCE / "README.md"]:
        text = re.sub(r"```.*?```", "", chapter.read_text(), flags=re.S)
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            goal = (chapter.parent / path).resolve() if path else chapter
            if not goal.exists():
                fail(f"{chapter.name}: link to {target}: no such file")
            elif anchor and anchor not in anchors(goal):
                fail(f"{chapter.name}: link to {target}: no such heading")
            count += 1
    ok(f"{count} links of the guide and the README lead to files and headings that exist")


def reading_order():
    """The chapters in the order of the guide's contents (its README)."""
    readme = GUIDE / "README.md"
    listed = re.findall(r"^\d+\. \[[^]]+\]\(([\w-]+\.md)\)", readme.read_text(), re.M)
    chapters = [GUIDE / name for name in listed] + [readme]
    on_disk = set(GUIDE.glob("*.md"))
    if on_disk != set(chapters):
        fail(f"the contents list {sorted(p.name for p in chapters)}, the folder holds "
             f"{sorted(p.name for p in on_disk)}")
    if "docs/guide/README.md" not in (SOURCE / "README.md").read_text():
        fail("the README does not link docs/guide/README.md")
    return chapters


# ------------------------------------------------------------ the examples
def check_files(all_blocks):
    shown = set()
    for b in all_blocks:
        if b.kind != "file":
            continue
        path = GUIDE / b.args[0]
        shown.add(path)
        if not path.is_file():
            fail(f"{b.where()}: no file {b.args[0]}")
        elif path.read_text() != b.text + "\n":
            fail(f"{b.where()}: the block differs from {b.args[0]}")
    examples = {p for p in (GUIDE / "examples").rglob("*") if p.is_file()}
    examples |= {p for folder in SOURCE_EXAMPLES for p in (GUIDE / folder).rglob("*") if p.is_file()}
    shown = {p.resolve() for p in shown}
    missing = {p for p in examples if p.resolve() not in shown}
    if missing:
        fail(f"example files the guide does not show: {sorted(os.path.relpath(p, GUIDE) for p in missing)}")
    ok(f"{len(shown)} example files, each shown as it is")


# A folder whose python3 is the interpreter running this check (Debian's,
# with numpy and the rest), first on the guide's PATH.
PYTHON_BIN = pathlib.Path(tempfile.mkdtemp(prefix="vanta-guide-python."))
(PYTHON_BIN / "python3").symlink_to(sys.executable)


def environment():
    """A clean environment: none of the programs' settings, the build's
    programs first on the PATH, vanta.pc of the build tree."""
    env = {k: os.environ[k] for k in ("HOME", "TMPDIR", "LANG") if k in os.environ}
    env["PATH"] = f"{APPS}:{os.environ.get('PATH', '/usr/bin:/bin')}"
    env["PKG_CONFIG_PATH"] = PKG_CONFIG_DIR
    if PYTHON_PACKAGE_DIR:
        env["PYTHONPATH"] = PYTHON_PACKAGE_DIR
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        env["MPLBACKEND"] = "Agg"
        env["PATH"] = f"{PYTHON_BIN}:{env['PATH']}"
    return env


def write_sample_model(folder):
    env = dict(environment(), vora_conc=str(folder / "conc.nc"), metcro_3d=str(folder / "met3d.nc"),
               gridcro_2d=str(folder / "grid2d.nc"), LOGFILE=str(folder.parent / "make_sample.log"))
    subprocess.run([MAKE_SAMPLE, folder.parent / "sample_GRIDDESC", folder.parent / "sample_track.txt"], env=env,
                   check=True, capture_output=True)


def run_script(script, cwd):
    return subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=cwd, env=environment(),
                          capture_output=True, text=True)


def stripped(text):
    return [line.rstrip() for line in text.splitlines()]


def shows(lines, expected, mode):
    """True when the expected lines are lines of `lines` as `mode` asks."""
    if mode == "all":
        return lines == expected
    pieces, piece = [], []
    for line in expected + ["..."]:
        if line == "...":
            if piece:
                pieces.append(piece)
            piece = []
        else:
            piece.append(line)
    at = 0
    for k, piece in enumerate(pieces):
        starts = [i for i in range(at, len(lines) - len(piece) + 1) if lines[i:i + len(piece)] == piece]
        if not starts or (mode == "start" and k == 0 and starts[0] != 0):
            return False
        at = starts[0] + len(piece)
    return True


def run_chapters(chapters, guide_work):
    runs = shown = 0
    last, cwd = None, None
    for chapter in chapters:
        if chapter.name == "python.md" and not PYTHON_PACKAGE_DIR:
            ok("python.md: its commands not run: this build has no Python package")
            continue
        for b in blocks(chapter):
            if b.kind == "run":
                cwd = (guide_work / b.args[0]).resolve()
                status = int(dict(a.split("=") for a in b.args[1:]).get("status", "0"))
                last = run_script(b.text, cwd)
                runs += 1
                if last.returncode != status:
                    fail(f"{b.where()}: status {last.returncode}, the guide says {status}\n"
                         f"{last.stdout[-2000:]}\n{last.stderr[-2000:]}")
            elif b.kind == "lines":
                if last is None:
                    fail(f"{b.where()}: lines before any run")
                    continue
                source, mode = b.args[0], (b.args[1] if len(b.args) > 1 else "")
                if source in ("stdout", "stderr"):
                    text = getattr(last, source)
                elif (cwd / source).is_file():
                    text = (cwd / source).read_text()
                else:
                    fail(f"{b.where()}: the run wrote no {source}")
                    continue
                shown += 1
                if not shows(stripped(text), stripped(b.text), mode):
                    fail(f"{b.where()}: {source} does not show these lines:\n{b.text}\n--- it holds:\n{text[-3000:]}")
    ok(f"{runs} commands of the guide end as it says; {shown} outputs hold the lines it shows")


# ---------------------------------------------- what the guide says in words
def check_help_settings():
    """trackprobe's settings in the guide are those of its --help."""
    text = subprocess.run([APPS / "trackprobe", "--help"], capture_output=True, text=True, check=True).stdout
    in_help = set(re.findall(r"^  ([a-z_]+) ", text, re.M))
    in_guide = {re.sub(r"`", "", row[0]) for row in tables(GUIDE / "trackprobe.md", "Setting")}
    if in_help != in_guide:
        fail(f"trackprobe's settings: --help {sorted(in_help)}, the guide {sorted(in_guide)}")
    ok(f"trackprobe's {len(in_guide)} settings are those of its --help")


def check_fire_grid(work):
    """The gridded file holds what the guide's rules make of the detection
    file: accepted when 1 <= column <= NCOLS, 1 <= row <= NROWS and the value
    is above 0; the count and mean per cell, -9 for the mean of none."""
    folder = work / "examples" / "firegrid"
    ncols, nrows = (int(v) for v in (folder / "dialogue.txt").read_text().splitlines()[1][20:].split()[:2])
    cells = {}
    for line in (folder / "detections.txt").read_text().splitlines()[1:]:
        col, row, value = line.split()
        col, row, value = int(col), int(row), float(value)
        if 1 <= col <= ncols and 1 <= row <= nrows and value > 0:
            cells.setdefault((col, row), []).append(value)
    with netCDF4.Dataset(folder / "fire_2011196.nc") as ds:
        conc, number = ds["CONC"][0, 0, :, :], ds["NUMBER"][0, 0, :, :]
        if conc.shape != (nrows, ncols):
            fail(f"firegrid's file is {conc.shape[1]} x {conc.shape[0]} cells, not {ncols} x {nrows}")
            return
        for row in range(1, nrows + 1):
            for col in range(1, ncols + 1):
                values = cells.get((col, row), [])
                want = (len(values), sum(values) / len(values) if values else -9.0)
                got = (float(number[row - 1, col - 1]), float(conc[row - 1, col - 1]))
                if got[0] != want[0] or abs(got[1] - want[1]) > 1e-5 * max(1.0, abs(want[1])):
                    fail(f"firegrid's cell ({col}, {row}): NUMBER {got[0]}, CONC {got[1]}; the rules give {want}")
    ok(f"firegrid's file: {sum(len(v) for v in cells.values())} accepted detections in {len(cells)} cells, "
       f"as the guide's rules give")


# ------------------------------------------------------------ the messages
TRACKPROBE = ". ./settings.sh; export LOGFILE=trackprobe.log; "
FIREGRID = "export FIREGRID_OUT=fire_2011196.nc LOGFILE=firegrid.log; "
SHORT_CONC = (
    "/usr/bin/python3 - <<'EOF'\n"
    "import netCDF4\n"
    "with netCDF4.Dataset('conc.nc') as a, netCDF4.Dataset('short.nc', 'w', format='NETCDF3_CLASSIC') as b:\n"
    "    for d in a.dimensions.values(): b.createDimension(d.name, None if d.isunlimited() else d.size)\n"
    "    b.setncatts({k: a.getncattr(k) for k in a.ncattrs()})\n"
    "    for v in a.variables.values():\n"
    "        w = b.createVariable(v.name, v.dtype, v.dimensions); w.setncatts(v.__dict__); w[:] = v[:5]\n"
    "EOF\n")

# How each message of the guide's tables comes about: the example folder it
# runs in and the commands.
CASES = {
    # firegrid
    "firegrid: standard input ended before dialogue line …": ("firegrid", FIREGRID + "head -3 dialogue.txt | firegrid"),
    "firegrid: dialogue line …: … values expected, found … in \"…\"":
        ("firegrid", FIREGRID + "sed '2s/^.*$/Grid size 30 25 1/' dialogue.txt | firegrid"),
    "firegrid: dialogue line …: cannot read \"…\" as …":
        ("firegrid", FIREGRID + "sed '2s/30 25/30.5 25/' dialogue.txt | firegrid"),
    "firegrid: cannot open input HMS data file \"…\": …":
        ("firegrid", FIREGRID + "rm detections.txt; firegrid < dialogue.txt"),
    "firegrid: input HMS data file has no header line": ("firegrid", FIREGRID + ": > detections.txt; firegrid < dialogue.txt"),
    "firegrid: input HMS data file line …: cannot read \"…\" as …":
        ("firegrid", FIREGRID + "echo '-97.50 39.68 2.0' >> detections.txt; firegrid < dialogue.txt"),
    "Could not open file \"…\" for output": ("firegrid", FIREGRID + "FIREGRID_OUT=out/fire.nc firegrid < dialogue.txt"),
    "firegrid: the output file \"…\" is …": ("firegrid", FIREGRID + "FIREGRID_OUT=detections.txt firegrid < dialogue.txt"),
    # flock(1) holds the lock while firegrid runs, as another run would.
    "firegrid: \"…\" is being written by another run: \"….part\" is locked by process …":
        ("firegrid", FIREGRID + ": > fire_2011196.nc.part; flock -o fire_2011196.nc.part firegrid < dialogue.txt"),
    "firegrid: cannot rename \"….part\" to \"…\": …": ("firegrid", FIREGRID + "rm -f fire_2011196.nc; mkdir fire_2011196.nc; firegrid < dialogue.txt"),
    "Error writing FIREDETECTfrom file …":
        ("firegrid", FIREGRID + "sed 's/FIREGRID_OUT/FIREGRID_OUTPUT_FILE/' dialogue.txt | firegrid"),
    # trackprobe
    "Error in getting grid name!": ("trackprobe", TRACKPROBE + "unset gname; trackprobe"),
    "Error in getting input data file name!": ("trackprobe", TRACKPROBE + "export input_data=; trackprobe"),
    "Error in getting output data file name!": ("trackprobe", TRACKPROBE + "unset output_data; trackprobe"),
    "Error in getting NOBS!": ("trackprobe", TRACKPROBE + "unset numberobs; trackprobe"),
    "Error in getting NLAY_MET!": ("trackprobe", TRACKPROBE + "unset nlayers; trackprobe"),
    "Error in getting PST_SFT!": ("trackprobe", TRACKPROBE + "export tzone=; trackprobe"),
    "Error in getting AGL flag!": ("trackprobe", TRACKPROBE + "unset aglopt; trackprobe"),
    "trackprobe: setting …: cannot read \"…\" as an integer": ("trackprobe", TRACKPROBE + "tzone=-6.5 trackprobe"),
    "ERROR in opening input data file!": ("trackprobe", TRACKPROBE + "rm observations.txt; trackprobe"),
    "ERROR: input file not found: …": ("trackprobe", TRACKPROBE + "OBSERVATIONS=obs.txt trackprobe"),
    "ERROR in opening output data file!": ("trackprobe", TRACKPROBE + "TABLE=out/table.csv trackprobe"),
    "trackprobe: the output table \"…\" is …": ("trackprobe", TRACKPROBE + "TABLE=observations.txt trackprobe"),
    "trackprobe: \"…\" is being written by another run: \"….part\" is locked by process …":
        ("trackprobe", TRACKPROBE + ": > table.csv.part; flock -o table.csv.part trackprobe"),
    "trackprobe: cannot create \"….part\": …": ("trackprobe", TRACKPROBE + "TABLE=out/table.csv trackprobe"),
    "trackprobe: setting tzone: … hours is outside -24..24": ("trackprobe", TRACKPROBE + "tzone=25 trackprobe"),
    "trackprobe: observation file line …: UTC \"…\" is not a whole number: whole seconds are needed":
        ("trackprobe", TRACKPROBE + "sed -i '3s/30600/30600.5/' observations.txt; trackprobe"),
    "The observation record on line … has a position the projection cannot convert (LAT …, LONG …): skipped; …":
        ("trackprobe", TRACKPROBE + "sed -i '3s/39.5000/91.0000/' observations.txt; trackprobe"),
    "The observation record on line … has UTC … outside 0..86399: skipped; …":
        ("trackprobe", TRACKPROBE + "sed -i '3s/30600/99999/' observations.txt; trackprobe"),
    "The observation record on line … has JDAY …, which is not a date: skipped; …":
        ("trackprobe", TRACKPROBE + "sed -i '3s/^2015200/2015366/' observations.txt; trackprobe"),
    "Grid \"…\" has no usable size: NCOLS …, NROWS …":
        ("trackprobe", TRACKPROBE + "sed -i '6s/  40  30  1/  0  30  1/' GRIDDESC; trackprobe"),
    "trackprobe: cannot write the output table \"…\": …": ("trackprobe", TRACKPROBE + "TABLE=/dev/full trackprobe"),
    "Could not open file \"vora_conc…\" for input": ("trackprobe", TRACKPROBE + "rm conc.nc; trackprobe"),
    "run time error in DSCGRID!": ("trackprobe", TRACKPROBE + "gname=SAMPLE_1KM trackprobe"),
    "Could not open GRIDDESC file": ("trackprobe", TRACKPROBE + "unset GRIDDESC; mv GRIDDESC grids.txt; trackprobe"),
    "run time error in LAMBERT!": ("trackprobe", TRACKPROBE + "sed -i '3s/^  2 /  6 /' GRIDDESC; trackprobe"),
    "trackprobe: grid \"…\" (gname) does not place points as grid \"…\" of vora_conc: …":
        ("trackprobe", TRACKPROBE + "gname=SAMPLE_4KM trackprobe"),
    "trackprobe: the observation file has no header line": ("trackprobe", TRACKPROBE + ": > observations.txt; trackprobe"),
    "trackprobe: observation file line …: cannot read \"…\"":
        ("trackprobe", TRACKPROBE + "sed -i '3s/44.5/NA/' observations.txt; trackprobe"),
    "The observation record on line … runs on to line …": ("trackprobe", TRACKPROBE + "numberobs=3 trackprobe"),
    "; an incomplete last record dropped":
        ("trackprobe", TRACKPROBE + "echo '2015200 3600 39.2' >> observations.txt; trackprobe"),
    "Cells of the sampling block around column …, row … lie outside the model grid: written as missing values":
        ("trackprobe", TRACKPROBE + "trackprobe"),
    "Could not read zf from metcro_3d": ("trackprobe", TRACKPROBE + "tzone=-6 trackprobe"),
    "Could not read HT from gridcro_2d": ("trackprobe", TRACKPROBE + "gridcro_2d=conc.nc trackprobe"),
    "Could not read … from vora_conc": ("trackprobe", TRACKPROBE + SHORT_CONC + "vora_conc=short.nc trackprobe"),
    # any program
    "Error opening log file on unit": ("trackprobe", TRACKPROBE + ": > trackprobe.log; trackprobe"),
    "ILLEGAL DMS FIELD =":
        ("trackprobe", "sed -i '3s/45.000/450.000/' GRIDDESC; echo '-97.5 39.2' | LOGFILE=vanta.log vanta grid SAMPLE_12KM"),
    "Time step not yet written in file …":
        ("library", "FIRE=../firegrid/fire_2011196.nc LOGFILE=read.log ./cellwindow FIRE CONC 2011196 0 1 1"),
}
STREAMS = {"standard output": "stdout", "standard error": "stderr", "log": "log"}
LOGS = ("trackprobe.log", "firegrid.log", "vanta.log", "read.log")


def check_messages(work):
    rows = tables(GUIDE / "messages.md", "Message")
    listed = {}
    for cells in rows:
        m = re.fullmatch(r"`(.+)`", cells[0])
        if not m or len(cells) < 4 or cells[1] not in STREAMS or not cells[2].isdigit():
            fail(f"messages.md: a row the check cannot read: {cells}")
            continue
        listed[m[1]] = (STREAMS[cells[1]], int(cells[2]))
    if set(listed) != set(CASES):
        fail(f"messages without a case: {sorted(set(listed) - set(CASES))}; "
             f"cases without a message: {sorted(set(CASES) - set(listed))}")
    for number, (message, (stream, status)) in enumerate(sorted(listed.items())):
        if message not in CASES:
            continue
        folder, script = CASES[message]
        cwd = work / f"case{number}"
        shutil.copytree(work / "examples", cwd)
        for name in LOGS:  # the logs of the guide's own runs
            (cwd / folder / name).unlink(missing_ok=True)
        r = run_script(script, cwd / folder)
        texts = {"stdout": r.stdout, "stderr": r.stderr,
                 "log": "".join((cwd / folder / name).read_text(errors="replace")
                                for name in LOGS if (cwd / folder / name).is_file())}
        pieces = message.split("…")
        at, found = 0, True
        for piece in pieces:
            at = texts[stream].find(piece, at)
            if at < 0:
                found = False
                break
            at += len(piece)
        if r.returncode != status or not found:
            fail(f"message '{message}': status {r.returncode} (the guide: {status}), "
                 f"{'in' if found else 'not in'} {stream}\n{r.stdout[-1500:]}\n{r.stderr[-1500:]}\n{texts['log'][-1500:]}")
        shutil.rmtree(cwd)
    ok(f"{len(listed)} messages of the guide's tables come as it says: stream and exit status")


def main():
    chapters = reading_order()
    check_links(chapters)
    all_blocks = [b for c in chapters for b in blocks(c)]
    check_files(all_blocks)
    check_help_settings()
    work = pathlib.Path(tempfile.mkdtemp(prefix="vanta-guide."))
    # The guide's folder and the source examples where the source tree has
    # them, so that the guide's paths lead to them.
    guide_work = work / "docs" / "guide"
    try:
        shutil.copytree(GUIDE / "examples", guide_work / "examples")
        for folder in SOURCE_EXAMPLES:
            shutil.copytree(GUIDE / folder, (guide_work / folder).resolve())
        write_sample_model(guide_work / "examples" / "trackprobe")
        run_chapters(chapters, guide_work)
        check_fire_grid(guide_work)
        check_messages(guide_work)
    finally:
        if os.environ.get("VANTA_KEEP_TEMP"):
            print(f"guide: work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(PYTHON_BIN, ignore_errors=True)
    if failures:
        print(f"guide: {len(failures)} checks failed")
        sys.exit(1)
    print("guide: all checks hold")


if __name__ == "__main__":
    main()
