#!/usr/bin/python3
"""The read benchmarks of trackprobe: tracks of the shapes that reads meet
(a sparse flight, a station file in site order and sorted by time, a dense
track, a satellite swath, the read-heavy and write-heavy shapes of
scripts/bench, and a multi-day run over a LIST: of daily files), each
against its floor and, with --before, against an earlier build's
trackprobe.  Rounds alternate the programs; figures are medians.  Cold runs
drop the model files from the page cache first and count the bytes read
from the disk.

  bench/read_shapes.py --build BUILD [--before TRACKPROBE] [--cols N]
      [--rows N] [--layers N] [--species N] [--rounds N] [--days N]
      [--data DIR] [--keep] [--shapes a,b,...] [--mpirun MPIRUN]

The shape "ranks" (not among the defaults) runs the multi-day shape under
mpirun on 1 and 2 ranks against one plain process and --jobs 2: it needs a
build with MPI and, for root, Open MPI's OMPI_ALLOW_RUN_AS_ROOT and
OMPI_ALLOW_RUN_AS_ROOT_CONFIRM in the environment.

BUILD is a Release build with the benchmarks (bench_data, peakmem).  The
default sizes are those of a regional model day: 300 x 250 cells, 35 layers,
15 species, 25 hourly steps (a 3.9 GB concentration file); the data goes to
a temporary folder under --data (default: the system's) and is removed at
the end unless --keep.
"""
import argparse, os, re, shutil, statistics, subprocess, sys, tempfile

p = argparse.ArgumentParser()
p.add_argument("--build", required=True)
p.add_argument("--before")
p.add_argument("--cols", type=int, default=300)
p.add_argument("--rows", type=int, default=250)
p.add_argument("--layers", type=int, default=35)
p.add_argument("--species", type=int, default=15)
p.add_argument("--rounds", type=int, default=5)
p.add_argument("--days", type=int, default=4)
p.add_argument("--data")
p.add_argument("--keep", action="store_true")
p.add_argument("--shapes", default="flight,stations,dense,swath,read-heavy,write-heavy,days")
p.add_argument("--mpirun", default="mpirun")
a = p.parse_args()
shapes = a.shapes.split(",")

bench = os.path.join(a.build, "bench")
after = os.path.join(a.build, "apps", "trackprobe")
data_root = a.data or tempfile.gettempdir()
tmp = tempfile.mkdtemp(prefix="vanta-reads.", dir=data_root)

def sh(*cmd, env=None, out=subprocess.DEVNULL):
    subprocess.run(cmd, check=True, env=env, stdout=out, stderr=subprocess.DEVNULL)

def timed(cmd, env):
    """wall, cpu, peak MiB, disk MB of one run of cmd."""
    r = subprocess.run([os.path.join(bench, "peakmem")] + cmd, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    m = re.search(r"wall_s=([\d.]+) user_s=([\d.]+) sys_s=([\d.]+) peak_kb=(\d+) disk_read_kb=(\d+)", r.stderr)
    if r.returncode != 0 or not m:
        sys.exit(f"read_shapes: {' '.join(cmd)} failed ({r.returncode}): {r.stderr[-500:]}")
    w, u, s, pk, d = m.groups()
    return float(w), float(u) + float(s), int(pk) / 1024, int(d) / 1000

def model(dirname, cols, rows, layers, species, obs=10):
    d = os.path.join(tmp, dirname)
    os.makedirs(d, exist_ok=True)
    env = dict(os.environ, vora_conc=f"{d}/conc.nc", metcro_3d=f"{d}/met3d.nc", gridcro_2d=f"{d}/grid2d.nc",
               LOGFILE=f"{d}/gen.log")
    sh(os.path.join(bench, "bench_data"), "model", d, str(cols), str(rows), str(layers), str(species), "25", str(obs),
       env=env)
    return d

def settings(d, track, table, layers, files=None):
    env = dict(os.environ, GRIDDESC=f"{d}/GRIDDESC", gname="BENCH_12KM", input_data="TRACK", output_data="TABLE",
               TRACK=track, TABLE=table, numberobs="3", nlayers=str(layers), tzone="0", aglopt="0")
    env.update(files or {"vora_conc": f"{d}/conc.nc", "metcro_3d": f"{d}/met3d.nc", "gridcro_2d": f"{d}/grid2d.nc"})
    return env

def track(d, shape, n, cols, rows, ndays=None):
    path = f"{d}/track_{shape}.txt"
    env = dict(os.environ, GRIDDESC=f"{d}/GRIDDESC", LOGFILE="/dev/null")
    args = [os.path.join(bench, "bench_data"), "track", shape, path, str(cols), str(rows), "25", str(n)]
    if ndays: args.append(str(ndays))
    sh(*args, env=env)
    return path

def run(prog, args, env, log_dir):
    log = os.path.join(log_dir, "run.log")
    if os.path.exists(log): os.remove(log)
    if os.path.exists(env["TABLE"]): os.remove(env["TABLE"])
    return timed([prog] + args, dict(env, LOGFILE=log))

def evict(files):
    sh(os.path.join(bench, "bench_data"), "evict", *files)

def warm(files):
    for f in files:
        with open(f, "rb") as fh:
            while fh.read(1 << 24): pass

def same(a_path, b_path):
    return subprocess.run(["cmp", "-s", a_path, b_path]).returncode == 0

def med(values): return statistics.median(values)

results = []
def report(label, figures, note=""):
    line = f"{label}:\n    " + "\n    ".join(figures)
    if note: line += "\n    " + note
    print(line, flush=True)
    results.append(line)

def load(): return open("/proc/loadavg").read().split()[:3]

print(f"== machine: {os.cpu_count()} cpus, load average {' '.join(load())}")
print(f"== model: {a.cols} x {a.rows} cells, {a.layers} layers, {a.species} species, 25 hourly steps")

single = ["--jobs", "1"]
try:
    day_shapes = {"flight": 2520, "stations": 12000, "dense": 20000, "swath": 24043}
    if any(s in shapes for s in day_shapes):
        d = model("day", a.cols, a.rows, a.layers, a.species)
        files = [f"{d}/conc.nc", f"{d}/met3d.nc", f"{d}/grid2d.nc"]
        for shape, n in day_shapes.items():
            if shape not in shapes: continue
            t = track(d, shape, n, a.cols, a.rows)
            env = settings(d, t, f"{d}/table.csv", a.layers)
            env_b = settings(d, t, f"{d}/table_before.csv", a.layers)
            cases = {"after": (after, single, env)}
            if shape == "flight":
                # The floor: the windows each record needs, then a copy of the table.
                cases["floor"] = (os.path.join(bench, "bench_data"), ["windows", t, str(a.layers)], env)
            if shape == "stations":
                tt = track(d, "stations-by-time", n, a.cols, a.rows)
                cases["by time"] = (after, single, settings(d, tt, f"{d}/table_by_time.csv", a.layers))
            if a.before and shape != "stations":
                cases["before"] = (a.before, [], env_b)
            warm(files)
            figures = {k: [] for k in cases}
            copy = []
            for _ in range(a.rounds):
                for k, (prog, args, e) in cases.items():
                    figures[k].append(run(prog, args, e, d))
                    if k == "after" and shape == "flight":
                        copy.append(timed(["cp", e["TABLE"], f"{d}/table.copy"], e))
                        os.remove(f"{d}/table.copy")
            if "before" in cases:
                run(after, single, env, d)
                run(a.before, [], env_b, d)
                ident = "tables identical" if same(env["TABLE"], env_b["TABLE"]) else "TABLES DIFFER"
            else:
                ident = ""
            mb = os.path.getsize(env["TABLE"]) / 1e6 if os.path.exists(env["TABLE"]) else 0
            def fig(k):
                w = med(x[0] for x in figures[k]); c = med(x[1] for x in figures[k]); pk = med(x[2] for x in figures[k])
                return w, c, pk
            aw, ac, apk = fig("after")
            line = [f"after {aw:.3f} s (cpu {ac:.3f}, peak {apk:.1f} MiB)"]
            if "before" in figures:
                bw, bc, bpk = fig("before")
                line.append(f"before {bw:.3f} s (cpu {bc:.3f}, peak {bpk:.1f} MiB), {bw / aw:.2f}x faster")
            if shape == "flight":
                fw, fc, fpk = fig("floor")
                cw = med(x[0] for x in copy)
                line.append(f"floor {fw:.3f} s + copy {cw:.3f} s: after is {aw / (fw + cw):.2f}x the floor (goal <= 1.5x)")
            if shape == "stations":
                tw, tc, tpk = fig("by time")
                line.append(f"by time {tw:.3f} s: site order is {aw / tw:.2f}x (goal <= 2x)")
            report(f"{shape} ({n} records, table {mb:.0f} MB)", line, ident)
            # Cold: the model files from the disk.
            cold = []
            for k in (["after", "floor", "before"] if shape == "flight" else ["after"]):
                if k not in cases: continue
                prog, args, e = cases[k]
                evict(files)
                w, c, pk, disk = run(prog, args, e, d)
                cold.append(f"{k} {w:.3f} s, {disk:.1f} MB from disk, peak {pk:.1f} MiB")
            report(f"{shape}, cold", cold)
            for f in (env["TABLE"], env_b["TABLE"], f"{d}/table_by_time.csv"):
                if os.path.exists(f): os.remove(f)
        if "stations" in shapes and a.before:
            # One process before this change: the first 20 sites only (the
            # whole file takes many minutes).
            t = f"{d}/track_stations20.txt"
            with open(f"{d}/track_stations.txt") as src, open(t, "w") as dst:
                for i, line_ in enumerate(src):
                    if i > 480: break
                    dst.write(line_)
            env = settings(d, t, f"{d}/t20.csv", a.layers)
            bw = run(a.before, [], env, d)[0]
            aw = med([run(after, single, env, d)[0] for _ in range(3)])
            report("stations, first 20 sites (480 records)", [f"before {bw:.3f} s", f"after {aw:.3f} s", f"{bw / aw:.1f}x faster"])
        shutil.rmtree(d)

    for shape, (cols, rows, layers, species, obs) in {"read-heavy": (150, 120, 25, 40, 5000),
                                                      "write-heavy": (100, 80, 20, 20, 2010)}.items():
        if shape not in shapes: continue
        d = model(shape, cols, rows, layers, species, obs)
        env = settings(d, f"{d}/track.txt", f"{d}/table.csv", layers)
        env_b = settings(d, f"{d}/track.txt", f"{d}/table_before.csv", layers)
        warm([f"{d}/conc.nc", f"{d}/met3d.nc"])
        fa, fb = [], []
        for _ in range(a.rounds):
            fa.append(run(after, single, env, d))
            if a.before: fb.append(run(a.before, [], env_b, d))
        line = [f"after {med(x[0] for x in fa):.3f} s (cpu {med(x[1] for x in fa):.3f}, peak {med(x[2] for x in fa):.1f} MiB)"]
        if a.before:
            line.append(f"before {med(x[0] for x in fb):.3f} s (cpu {med(x[1] for x in fb):.3f}, peak {med(x[2] for x in fb):.1f} MiB)")
            ident = "tables identical" if same(env["TABLE"], env_b["TABLE"]) else "TABLES DIFFER"
        else:
            ident = ""
        report(f"{shape} ({cols} x {rows}, {layers} layers, {species} species, {obs} obs)", line, ident)
        shutil.rmtree(d)

    def days_data(name):
        """The multi-day shape: a LIST: of daily files and its track, warm."""
        d = os.path.join(tmp, name)
        os.makedirs(d)
        env0 = dict(os.environ, LOGFILE=f"{d}/gen.log")
        sh(os.path.join(bench, "bench_data"), "days", d, str(cols), str(rows), str(layers), str(species), str(a.days),
           env=env0)
        files = {"vora_conc": "LIST:" + ",".join(f"CONC_{k}" for k in range(1, a.days + 1)),
                 "metcro_3d": "LIST:" + ",".join(f"MET_{k}" for k in range(1, a.days + 1)),
                 "gridcro_2d": f"{d}/grid2d.nc"}
        for k in range(1, a.days + 1):
            files[f"CONC_{k}"] = f"{d}/conc_{k}.nc"
            files[f"MET_{k}"] = f"{d}/met_{k}.nc"
        t = track(d, "days", n, cols, rows, a.days)
        warm([f for k, f in files.items() if f.endswith(".nc")])
        return d, files, t

    cols, rows, layers, species = 150, 120, 25, 10
    n = 5000 * a.days
    if "days" in shapes:
        d, files, t = days_data("days")
        env1 = settings(d, t, f"{d}/table1.csv", layers, files)
        env2 = settings(d, t, f"{d}/table2.csv", layers, files)
        f1, f2 = [], []
        for _ in range(a.rounds):
            f1.append(run(after, ["--jobs", "1"], env1, d))
            f2.append(run(after, ["--jobs", "2"], env2, d))
        w1, w2 = med(x[0] for x in f1), med(x[0] for x in f2)
        c1, c2 = med(x[1] for x in f1), med(x[1] for x in f2)
        ident = "tables identical" if same(env1["TABLE"], env2["TABLE"]) else "TABLES DIFFER"
        report(f"days: LIST: of {a.days} daily files ({cols} x {rows}, {layers} layers, {species} species, {n} records)",
               [f"--jobs 1 {w1:.3f} s (cpu {c1:.3f})", f"--jobs 2 {w2:.3f} s (cpu {c2:.3f}, all processes)",
                f"{w1 / w2:.2f}x (goal >= 1.8x)", f"load average {' '.join(load())}"], ident)
        shutil.rmtree(d)

    if "ranks" in shapes:
        # trackprobe under mpirun on 1 and 2 ranks against one plain process
        # and --jobs 2, in turn.
        d, files, t = days_data("ranks")
        mpirun = [a.mpirun, "--oversubscribe", "-np"]
        cases = [("one process (--jobs 1)", [after, "--jobs", "1"]), ("mpirun -np 1", mpirun + ["1", after]),
                 ("mpirun -np 2", mpirun + ["2", after]), ("--jobs 2", [after, "--jobs", "2"])]
        envs = [settings(d, t, f"{d}/table{k}.csv", layers, files) for k in range(len(cases))]
        figures = [[] for _ in cases]
        loads = []
        for _ in range(a.rounds):
            loads.append(float(load()[0]))
            for k, (_, cmd) in enumerate(cases):
                figures[k].append(run(cmd[0], cmd[1:], envs[k], d))
        ident = all(same(envs[0]["TABLE"], e["TABLE"]) for e in envs[1:])
        w0 = med(x[0] for x in figures[0])
        report(f"ranks: LIST: of {a.days} daily files ({cols} x {rows}, {layers} layers, {species} species, {n} records)",
               [f"{label} {med(x[0] for x in f):.3f} s (cpu {med(x[1] for x in f):.3f}), "
                f"{w0 / med(x[0] for x in f):.2f}x one process" for (label, _), f in zip(cases, figures)] +
               [f"load average at the rounds' start {min(loads):.1f} to {max(loads):.1f}"],
               "tables identical" if ident else "TABLES DIFFER")
        shutil.rmtree(d)
finally:
    print(f"== load average at the end {' '.join(load())}")
    if a.keep:
        print(f"data kept in {tmp}")
    else:
        shutil.rmtree(tmp, ignore_errors=True)
