#!/usr/bin/env python3
"""Files per second of the Python package and of Dask beside the zorv tool,
in one run, on the same files:

1. measure_files(jobs=N) against `zorv measure -j N` for N = 1, 2, 4, 8 and
   the usable cores, on 256x256 PGM files and on 800x750 prints (WSQ and
   PNG: the real ten-print captures of ../shared/data/wsq when present,
   else synthetic PNG only); best of --rounds, interleaved.
2. measure_file on one thread against `zorv measure -j 1`, per file.
3. python3 -m zorv.dask with a local cluster (start included) against
   `zorv measure -j N` on --dask-files files, for N worker processes of one
   thread and 2 processes of 2 threads against -j 4.

Run with Debian's python3 after a build:
    /usr/bin/python3 bench/python/bench_files.py [--build build/release]
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parents[1]


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=str(SOURCE / "build/release"), help="build tree")
    p.add_argument("--files", type=int, default=2000, help="256x256 files")
    p.add_argument("--prints", type=int, default=400, help="800x750 files of each format")
    p.add_argument("--dask-files", type=int, default=20000, help="files of the Dask runs")
    p.add_argument("--rounds", type=int, default=3, help="runs of each, the best kept")
    p.add_argument("--no-dask", action="store_true")
    p.add_argument("--partition-sizes", default="", help="also time these partition sizes (comma list)")
    return p.parse_args()


def usable_cores():
    return len(os.sched_getaffinity(0))


def jobs_list():
    n = usable_cores()
    return sorted({j for j in (1, 2, 4, 8, n) if j <= n})


def make_files(tool, folder, count, size, fmt, seeds=40):
    folder.mkdir(parents=True)
    base = folder / "seeds"
    base.mkdir()
    made = []
    for s in range(min(seeds, count)):
        path = base / f"s{s}.{fmt}"
        subprocess.run([tool, "synth", "--size", size, "--seed", str(s + 1), "-o", str(path)],
                       check=True)
        made.append(path)
    files = []
    for i in range(count):
        path = folder / f"f{i:06d}.{fmt}"
        os.link(made[i % len(made)], path)
        files.append(str(path))
    shutil.rmtree(base, ignore_errors=True)
    return files


def copies(sources, folder, count):
    folder.mkdir(parents=True)
    files = []
    for i in range(count):
        src = sources[i % len(sources)]
        path = folder / f"f{i:06d}{src.suffix}"
        shutil.copy(src, path)
        files.append(str(path))
    return files


def best(run, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def tool_run(tool, files, jobs):
    listing = "\n".join(files) + "\n"
    subprocess.run([tool, "measure", "-q", "--format", "csv", "-j", str(jobs), "--from-file", "-"],
                   input=listing.encode(), stdout=subprocess.DEVNULL, check=False)


def main():
    args = parse_args()
    build = pathlib.Path(args.build).resolve()
    sys.path.insert(0, str(build / "python"))
    import zorv

    tool = str(build / "tools" / "zorv")
    work = pathlib.Path(tempfile.mkdtemp(prefix="zorv-bench-"))
    try:
        sets = {"256x256 PGM": make_files(tool, work / "small", args.files, "256x256", "pgm")}
        wsq = pathlib.Path(os.environ.get("ZORV_DATA_DIR", SOURCE.parent / "shared/data")) / "wsq"
        if wsq.is_dir() and list(wsq.glob("*.wsq")):
            sets["800x750 WSQ"] = copies(sorted(wsq.glob("*.wsq")), work / "wsq", args.prints)
            sets["800x750 PNG"] = copies(sorted(wsq.glob("*.decoded.png")), work / "png",
                                         args.prints)
        else:
            sets["800x750 PNG"] = make_files(tool, work / "png", args.prints, "800x750", "png")
        print(f"{usable_cores()} usable cores; best of {args.rounds}; files/s (python / tool)")
        for name, files in sets.items():
            zorv.measure_files(files[:50], jobs=2)  # load and warm up
            print(f"\n{name}, {len(files)} files: measure_files(jobs=N) vs zorv measure -j N")
            for jobs in jobs_list():
                t_tool = best(lambda: tool_run(tool, files, jobs), args.rounds)
                t_py = best(lambda: zorv.measure_files(files, jobs=jobs), args.rounds)
                print(f"  N={jobs:2d}: python {len(files) / t_py:9.0f}  tool {len(files) / t_tool:9.0f}"
                      f"  ratio {t_tool / t_py:.2f}")
            t_tool = best(lambda: tool_run(tool, files, 1), args.rounds)
            t_one = best(lambda: [zorv.measure_file(f) for f in files], args.rounds)
            print(f"  measure_file, one thread: {1e6 * t_one / len(files):.1f} us a file, tool "
                  f"{1e6 * t_tool / len(files):.1f} us ({t_one / t_tool:.2f}x the tool's time)")
        if not args.no_dask:
            dask_bench(args, tool, work, sets["256x256 PGM"])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def dask_bench(args, tool, work, small):
    folder = work / "dask"
    folder.mkdir()
    files = []
    for i in range(args.dask_files):
        path = folder / f"d{i:06d}.pgm"
        os.link(small[i % len(small)], path)
        files.append(str(path))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))

    def dask_run(workers, threads=1, partition=None):
        cmd = [sys.executable, "-m", "zorv.dask", str(folder), "-o", os.devnull, "-q",
               "--workers", str(workers), "--threads-per-worker", str(threads)]
        if partition:
            cmd += ["--partition-size", str(partition)]
        subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)

    print(f"\nDask local cluster (start included) vs zorv measure -j N, {len(files)} files")
    for jobs in jobs_list():
        t_tool = best(lambda: tool_run(tool, files, jobs), args.rounds)
        t_dask = best(lambda: dask_run(jobs), args.rounds)
        print(f"  N={jobs:2d}: dask {len(files) / t_dask:9.0f}  tool {len(files) / t_tool:9.0f}"
              f"  ratio {t_tool / t_dask:.2f}")
    t_tool = best(lambda: tool_run(tool, files, 4), args.rounds)
    t_dask = best(lambda: dask_run(2, 2), args.rounds)
    print(f"  2 workers x 2 threads: dask {len(files) / t_dask:9.0f}  tool -j 4 "
          f"{len(files) / t_tool:9.0f}  ratio {t_tool / t_dask:.2f}")
    for size in [int(s) for s in args.partition_sizes.split(",") if s]:
        t = best(lambda: dask_run(usable_cores(), 1, size), args.rounds)
        print(f"  partition size {size:5d}, {usable_cores()} workers: {len(files) / t:9.0f} files/s")


if __name__ == "__main__":
    main()
