#!/usr/bin/env python3
"""Search speed of two revisions, side by side, over the same tree.

    tools/speedcompare/compare.py [BASE [HEAD]] [--rounds N] [--depths B T] [--core C]

BASE is a git revision (default HEAD); HEAD is a git revision or "work", the working tree with its
uncommitted changes (the default). Each is built in a temporary folder of its own the way
scripts/run.sh builds the program (scripts/build-release.sh where the revision has it, else a plain
Release build), then searchbench of both runs alternately, pinned to one core, for several rounds.
Prints each one's nodes per second and the ratio HEAD / BASE. The node counts of every position
must be the same in both and in every round: if not, the script says where and fails.

--plain-base / --plain-head build that side without the profile, so
    compare.py HEAD work --plain-base
shows that the profile-guided build searches the very same tree as the plain one.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LINE = re.compile(r"^(bench|position \d+)\s+nodes\s+(\d+)\s+ms\s+(\d+)")


def fail(message):
    print(f"compare: {message}", file=sys.stderr)
    sys.exit(1)


def git(*args, check=True, **kw):
    return subprocess.run(["git", "-C", ROOT, *args], check=check, **kw)


def export_sources(revision, dest):
    """Writes the revision's files (or the working tree's, for "work") into dest."""
    os.makedirs(dest)
    if revision == "work":
        listed = git("ls-files", "-z", "-co", "--exclude-standard", capture_output=True).stdout
        for name in filter(None, listed.decode().split("\0")):
            src = os.path.join(ROOT, name)
            if not os.path.isfile(src):
                continue  # deleted but not yet committed
            os.makedirs(os.path.dirname(os.path.join(dest, name)), exist_ok=True)
            shutil.copy2(src, os.path.join(dest, name))
    else:
        archive = git("archive", "--format=tar", revision, capture_output=True).stdout
        subprocess.run(["tar", "-x", "-C", dest], input=archive, check=True)


def build(revision, folder, plain, jobs):
    src, out = os.path.join(folder, "src"), os.path.join(folder, "build")
    export_sources(revision, src)
    script = os.path.join(src, "scripts", "build-release.sh")
    env = dict(os.environ, BRENVIK_JOBS=str(jobs))
    if os.path.exists(script):
        cmd = ["bash", script, *(["--plain"] if plain else []), "--target", "searchbench", out,
               "--", "-DBRENVIK_TESTS=OFF"]
        how = "plain Release" if plain else "scripts/build-release.sh"
    else:
        cmd = ["sh", "-c",
               f"cmake -S '{src}' -B '{out}' -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENVIK_TESTS=OFF "
               f"-DBRENVIK_TOOLS=ON >/dev/null && cmake --build '{out}' -j {jobs} --target searchbench"]
        how = "plain Release (no build-release.sh in this revision)"
    print(f"building {revision} ({how}) in {out}", flush=True)
    log = os.path.join(folder, "build.log")
    with open(log, "w") as f:
        result = subprocess.run(cmd, stdout=f, stderr=subprocess.STDOUT, env=env)
    if result.returncode != 0:
        sys.stdout.write(open(log).read()[-4000:])
        fail(f"the build of {revision} failed (log: {log})")
    for line in open(log):
        if "failed" in line or "plain Release program instead" in line:
            print(f"  {line.rstrip()}")
    binary = os.path.join(out, "tools", "searchbench", "searchbench")
    if not os.path.exists(binary):
        fail(f"{binary} is missing after the build of {revision}")
    return binary


def run(binary, depths, core):
    """One searchbench run: the per-position node counts and the totals."""
    cmd = ["taskset", "-c", str(core), binary, *map(str, depths)] if core is not None else [binary, *map(str, depths)]
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{' '.join(cmd)} failed:\n{result.stderr}")
    counts, nodes, ms = {}, 0, 0
    for line in result.stderr.splitlines():
        m = LINE.match(line)
        if m:
            counts[m.group(1)] = int(m.group(2))
            nodes += int(m.group(2))
            ms += int(m.group(3))
    if "bench" not in counts or len(counts) != 26:
        fail(f"unexpected searchbench output:\n{result.stderr}")
    return counts, nodes, ms


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("base", nargs="?", default="HEAD")
    ap.add_argument("head", nargs="?", default="work")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--depths", type=int, nargs=2, default=[12, 8], metavar=("BENCH", "TEST"))
    ap.add_argument("--core", type=int, default=None, help="core to pin to (default: the last one)")
    ap.add_argument("--no-pin", action="store_true", help="do not pin (no taskset)")
    ap.add_argument("--plain-base", action="store_true")
    ap.add_argument("--plain-head", action="store_true")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", action="store_true", help="keep the temporary build folders")
    args = ap.parse_args()

    core = None if args.no_pin else (args.core if args.core is not None else os.cpu_count() - 1)
    if core is not None and shutil.which("taskset") is None:
        fail("taskset is missing (package util-linux); use --no-pin to run unpinned")
    for rev in (args.base, args.head):
        if rev != "work":
            r = git("rev-parse", "--verify", "--quiet", rev + "^{commit}", capture_output=True, check=False)
            if r.returncode != 0:
                fail(f"{rev} is not a revision")

    tmp = tempfile.mkdtemp(prefix="speedcompare-")
    try:
        sides = [("base", args.base, args.plain_base), ("head", args.head, args.plain_head)]
        binaries = {name: build(rev, os.path.join(tmp, name), plain, args.jobs) for name, rev, plain in sides}
        labels = {name: f"{name} {rev}{' (plain)' if plain else ''}" for name, rev, plain in sides}
        rates = {"base": [], "head": []}
        reference = None
        pin = f"core {core}" if core is not None else "no pinning"
        print(f"searchbench {args.depths[0]} {args.depths[1]}, {args.rounds} rounds, {pin}")
        for r in range(args.rounds):
            order = ["base", "head"] if r % 2 == 0 else ["head", "base"]
            for name in order:
                counts, nodes, ms = run(binaries[name], args.depths, core)
                if reference is None:
                    reference = (labels[name], counts)
                elif counts != reference[1]:
                    diff = [k for k in reference[1] if counts.get(k) != reference[1][k]]
                    lines = "\n".join(f"  {k}: {reference[0]} {reference[1][k]}, {labels[name]} {counts.get(k)}"
                                      for k in diff)
                    fail(f"NODE COUNTS DIFFER (round {r + 1}) - the search tree changed:\n{lines}")
                nps = nodes * 1000.0 / max(ms, 1)
                rates[name].append(nps)
                print(f"round {r + 1}  {labels[name]:<28} nodes {nodes:>10}  ms {ms:>6}  nps {nps:>10.0f}",
                      flush=True)
        med = {k: statistics.median(v) for k, v in rates.items()}
        best = {k: max(v) for k, v in rates.items()}
        print(f"node counts: equal ({sum(reference[1].values())} nodes over 26 searches, every round)")
        for name, _, _ in sides:
            print(f"{labels[name]:<30} median nps {med[name]:>10.0f}  best {best[name]:>10.0f}")
        # Each round's two runs are neighbours in time, so their ratio suffers least from a
        # machine whose load changes.
        per_round = statistics.median(h / b for h, b in zip(rates["head"], rates["base"]))
        print(f"ratio head/base: median {med['head'] / med['base']:.3f}  best {best['head'] / best['base']:.3f}"
              f"  median of the rounds' ratios {per_round:.3f}")
    finally:
        if args.keep:
            print(f"build folders kept in {tmp}")
        else:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
