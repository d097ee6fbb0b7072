#!/usr/bin/python3
"""Checks `vanta pairs` against numpy on a generated trackprobe table.

    pairs_numpy.py VANTA DIR [OBSERVATIONS] [SEED]

Writes DIR/table.csv in trackprobe's layout (fields formatted as trackprobe
formats them), computes every group's statistics with numpy from the values
it wrote, runs `VANTA pairs --format json` for each --by and compares.
Exits 0 when everything agrees, 1 with the differences otherwise.

The table has three species and two OBS columns; observations cross
midnight UTC and local midnight, sit in five layers, carry the named
observed missing value, values too wide for their field (asterisks), the
model's missing value in their own cell or elsewhere in the block, cells
with columns of 1000 or more, and values around 5e4 with small variations
(which a one-pass variance would lose).
"""
import datetime
import json
import math
import subprocess
import sys

import numpy as np

SPECIES = ["O3", "NO2", "PM25"]
NOBS = 2
OBS_MISSING = -999.0
MODEL_MISSING = "-0.9999E+37"


def fmt_f(v, w):
    text = f"{v:.4f}"
    return text.rjust(w) if len(text) <= w else "*" * w


def fmt_i(v, w):
    text = str(v)
    return text.rjust(w) if len(text) <= w else "*" * w


def fmt_e(v):
    """Width 12, four digits: 0.dddd scaled, E, sign, two exponent digits."""
    if v == 0:
        return "0.0000E+00".rjust(12)
    mant, exp = f"{abs(v):.3e}".split("e")
    text = ("-" if v < 0 else "") + "0." + mant.replace(".", "") + f"E{int(exp) + 1:+03d}"
    return text.rjust(12)


def header():
    units = ["s".rjust(6), "day ".rjust(5), "hour ".rjust(12)] + [
        c.rjust(12) for c in ["deg", "deg", "m", "col", "row", "lay", "lay"] + ["unknown"] * NOBS]
    names = ["UTC".rjust(6), "JDAY".rjust(5)] + [c.rjust(12) for c in
             ["Time", "LAT", "LONG", "Height", "COL", "ROW", "OBSLAY"]] + ["MODLAY".rjust(8)] + \
        ["OBS".rjust(8)] * NOBS
    return ",".join(units) + ",unknown,unknown\n" + ",".join(names) + ",MODEL,SPECNAME\n"


def sampling_key(jday, utc, local):
    """Sampling date (YYYYDDD) and hour, as trackprobe samples the model."""
    hours = np.float32(utc) / np.float32(3600.0)
    hour = int(math.floor(float(hours) + 0.5))  # utc >= 0: halves go up
    day = datetime.date(jday // 1000, 1, 1) + datetime.timedelta(days=jday % 1000 - 1)
    if local < 0:
        day += datetime.timedelta(days=1)
    day += datetime.timedelta(days=hour // 24)
    hour %= 24
    return day.year * 1000 + day.timetuple().tm_yday, hour * 10000


def generate(path, count, rng):
    """Writes the table; returns one record per (observation, species)."""
    records = []
    with open(path, "w") as out:
        out.write(header())
        for i in range(count):
            jday = int(rng.choice([2015364, 2015365, 2016060]))
            utc = int(rng.integers(0, 86400))
            tzone = int(rng.choice([0, 5, 8]))
            local = float(np.float32(np.float32(utc) / np.float32(3600.0)) - np.float32(tzone))
            layer = int(rng.integers(1, 6))
            col = int(rng.choice([int(rng.integers(3, 60)), 1000]))  # 1000: the COL cells read ***
            row = int(rng.integers(3, 60))
            lat, lon, height = rng.uniform(30, 45), rng.uniform(-110, -80), rng.uniform(1, 3000)
            obs = []
            for k in range(NOBS):
                roll = rng.random()
                if roll < 0.04:
                    obs.append(OBS_MISSING)
                elif roll < 0.06:
                    obs.append(2.5e7)  # too wide: asterisks
                else:
                    obs.append(round(5e4 + rng.normal(0, 40) if k == 0 else rng.gamma(2.0, 10.0), 4))
            head = ",".join([fmt_i(utc, 6), fmt_i(jday, 7), fmt_f(local, 10), fmt_f(lat, 10), fmt_f(lon, 10),
                             fmt_f(height, 10)])
            tail = ",".join([fmt_i(layer, 2), fmt_i(layer, 2)] + [fmt_f(v, 12) for v in obs])
            for s, name in enumerate(SPECIES):
                base = obs[s % NOBS] if abs(obs[s % NOBS]) < 1e7 and obs[s % NOBS] != OBS_MISSING else 30.0
                values = []
                for cell in range(25):
                    if rng.random() < 0.02:
                        values.append(None)
                    else:
                        values.append(float(fmt_e(base * rng.uniform(0.7, 1.3) + rng.normal(0, 3))))
                for cell, v in enumerate(values):
                    c, r = col - 2 + cell // 5, row - 2 + cell % 5
                    out.write(",".join([head, fmt_i(c, 3), fmt_i(r, 3), tail,
                                        MODEL_MISSING if v is None else fmt_e(v), name.ljust(16)]) + "\n")
                present = [v for v in values if v is not None]
                records.append({
                    "species": s, "layer": layer, "key": sampling_key(jday, utc, local),
                    "obs": [float(fmt_f(v, 12)) if abs(v) < 1e7 else None for v in obs],
                    "model": values[12], "lo": min(present) if present else None,
                    "hi": max(present) if present else None,
                })
    return records


def statistics(o, m, inside):
    n = len(o)
    nan = float("nan")
    if n == 0:
        return dict(pairs=0, mean_obs=nan, mean_model=nan, mb=nan, nmb_pct=nan, nme_pct=nan, rmse=nan, r=nan,
                    ioa=nan, in_block_pct=nan)
    o, m = np.asarray(o), np.asarray(m)
    obar = o.mean()
    potential = np.sum((np.abs(m - obar) + np.abs(o - obar)) ** 2)
    return dict(
        pairs=n, mean_obs=o.mean(), mean_model=m.mean(), mb=np.mean(m - o),
        nmb_pct=np.sum(m - o) / np.sum(o) * 100 if np.sum(o) != 0 else nan,
        nme_pct=np.sum(np.abs(m - o)) / np.sum(o) * 100 if np.sum(o) != 0 else nan,
        rmse=np.sqrt(np.mean((m - o) ** 2)),
        r=np.corrcoef(o, m)[0, 1] if n > 1 and o.std() > 0 and m.std() > 0 else nan,
        ioa=1 - np.sum((m - o) ** 2) / potential if potential > 0 else nan,
        in_block_pct=100.0 * np.count_nonzero(inside) / n)


def expected_groups(records, by):
    groups = {}
    for rec in records:
        k = rec["species"]
        if k >= NOBS:
            continue  # the default pairing: species i with OBS column i
        key = {"species": (), "hour": rec["key"], "day": (rec["key"][0],), "layer": (rec["layer"],)}[by]
        g = groups.setdefault((k,) + tuple(key), {"o": [], "m": [], "in": [], "model_missing": 0, "obs_missing": 0})
        obs = rec["obs"][k]
        obs_missing = obs is None or obs == OBS_MISSING
        g["model_missing"] += rec["model"] is None
        g["obs_missing"] += obs_missing
        if rec["model"] is not None and not obs_missing:
            g["o"].append(obs)
            g["m"].append(rec["model"])
            g["in"].append(rec["lo"] <= obs <= rec["hi"])
    result = {}
    for key, g in groups.items():
        stats = statistics(g["o"], g["m"], g["in"])
        stats["model_missing"], stats["obs_missing"] = g["model_missing"], g["obs_missing"]
        result[key] = stats
    return result


def compare(vanta, path, records, by, problems):
    run = subprocess.run([vanta, "pairs", path, "--by", by, "--format", "json", "--obs-missing", str(OBS_MISSING)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(f"--by {by}: exit status {run.returncode}: {run.stderr.strip()}")
        return
    got = json.loads(run.stdout)
    key_columns = {"species": [], "hour": ["date", "time"], "day": ["date"], "layer": ["layer"]}[by]
    expected = expected_groups(records, by)
    seen = set()
    for g in got["groups"]:
        key = (SPECIES.index(g["species"]),) + tuple(g[c] for c in key_columns)
        seen.add(key)
        want = expected.get(key)
        if want is None:
            problems.append(f"--by {by}: unexpected group {key}")
            continue
        for name, value in want.items():
            have = g[name]
            if isinstance(value, float) and math.isnan(value):
                ok = have is None
            elif have is None:
                ok = False
            else:
                ok = math.isclose(have, value, rel_tol=1e-9, abs_tol=1e-9)
            if not ok:
                problems.append(f"--by {by} group {key} {name}: vanta {have}, numpy {value}")
    for key in expected.keys() - seen:
        problems.append(f"--by {by}: group {key} missing")
    lines = 2 + 25 * len(records)
    if got["lines"] != lines or got["blocks"] != len(records):
        problems.append(f"--by {by}: lines {got['lines']} blocks {got['blocks']}, expected {lines} {len(records)}")


def main():
    vanta, directory = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 20240611
    path = f"{directory}/table.csv"
    records = generate(path, count, np.random.default_rng(seed))
    problems = []
    for by in ("species", "hour", "day", "layer"):
        compare(vanta, path, records, by, problems)
    for p in problems[:40]:
        print(p)
    print(f"{len(records)} blocks, {2 + 25 * len(records)} lines: "
          + ("agree" if not problems else f"{len(problems)} differences"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
