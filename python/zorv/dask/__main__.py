"""python3 -m zorv.dask PATHS... -o out.csv: measure files on a Dask cluster.

Writes one CSV with the rows ``zorv measure --format csv`` gives for the same
files, in input order. Exit status 0 when every image was measured, 1 when
some could not be read (their rows say why), 2 for a usage error.
"""

from __future__ import annotations

import argparse
import os
import sys

from .._progress import ProgressLine
from ..columns import STATUS_ERROR, csv_header, csv_line, printable
from ..images import DEFAULT_MAX_PIXELS
from . import DEFAULT_PARTITION_SIZE, _plan, frame_of_items, local_cluster, to_measurements


def _parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(
        prog="python3 -m zorv.dask",
        description="Measure image files on a Dask cluster; one CSV row per file, "
        "as `zorv measure --format csv`.",
    )
    p.add_argument("paths", nargs="*", metavar="PATH",
                   help="image files and folders ('-': read paths from standard input)")
    p.add_argument("--from-file", action="append", default=[], metavar="LIST",
                   help="read one path per line from LIST ('-' for standard input)")
    p.add_argument("-o", "--output", required=True, help="CSV file to write ('-' for stdout)")
    p.add_argument(
        "--scheduler",
        metavar="ADDRESS",
        help="address of a running scheduler (tcp://host:8786); default: a LocalCluster",
    )
    p.add_argument(
        "--workers",
        type=int,
        metavar="N",
        help="worker processes of the LocalCluster (default: the usable cores)",
    )
    p.add_argument("-r", "--recursive", action="store_true", help="recurse into sub-folders")
    p.add_argument("-L", "--follow-links", action="store_true",
                   help="follow links to folders met while recursing")
    p.add_argument("--threshold", type=int, metavar="N", help="threshold 0..255 instead of PreZorv's")
    p.add_argument("--rows", default="bottom-up", choices=["bottom-up", "top-down"])
    p.add_argument("--partition-size", type=int, default=DEFAULT_PARTITION_SIZE, metavar="N",
                   help=f"files per task (default {DEFAULT_PARTITION_SIZE})")
    p.add_argument("--max-pixels", type=int, default=DEFAULT_MAX_PIXELS, metavar="N")
    p.add_argument("-q", "--quiet", action="store_true",
                   help="no progress line (drawn when stderr is a terminal) and no messages for "
                   "unreadable files")
    return p


def _client(args):
    from distributed import Client

    if args.scheduler:
        return Client(args.scheduler), None
    cluster = local_cluster(args.workers)
    return Client(cluster), cluster


def _read_list(name: str):
    """One path per line; empty lines are ignored."""
    if name == "-":
        lines = sys.stdin.read().splitlines()
    else:
        with open(name, encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().splitlines()
    return [line for line in lines if line]


def main(argv=None) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    if args.scheduler and args.workers:
        parser.error("--workers applies to the LocalCluster only, not with --scheduler")
    if args.workers is not None and args.workers < 1:
        parser.error("--workers must be at least 1")
    if args.threshold is not None and not 0 <= args.threshold <= 255:
        parser.error("--threshold must be 0 to 255")
    if args.partition_size < 1:
        parser.error("--partition-size must be at least 1")
    if args.max_pixels < 1:
        parser.error("--max-pixels must be a positive number")

    paths = [p for p in args.paths if p != "-"]
    lists = args.from_file + ["-"] * (len(args.paths) - len(paths))
    if not paths and not lists:
        parser.error("no image files or folders given")
    for name in lists:
        try:
            paths += _read_list(name)
        except OSError as e:
            print(f"zorv: cannot read the list of paths {name}: {e.strerror}", file=sys.stderr)
            return 1
    if not paths:
        print("zorv: the list of paths is empty", file=sys.stderr)
        return 1
    items = _plan(paths, args.recursive, args.follow_links)
    if not items:
        print("zorv: nothing to measure (no image file found)", file=sys.stderr)
        return 1
    frame = frame_of_items(items, args.partition_size, args.threshold, args.rows, args.max_pixels)
    client, cluster = _client(args)
    failed = False
    out = sys.stdout if args.output == "-" else open(args.output, "w", newline="", encoding="utf-8")
    try:
        out.write(csv_header())
        # Partitions are written in order as they arrive, so the table never
        # has to be whole in this process.
        futures = client.compute(frame.to_delayed())
        # Dask says when each partition is done; the line counts its files.
        # Not beside rows written to the same terminal, nor with --quiet.
        shares = args.output == "-" and sys.stdout.isatty()
        progress = ProgressLine(len(items), enabled=False if args.quiet or shares else None)
        for at, future in enumerate(futures):
            files = min(args.partition_size, len(items) - at * args.partition_size)
            future.add_done_callback(lambda _, files=files: progress.add(files))
        for future in futures:
            part = future.result()
            future.release()
            for m in to_measurements(part):
                out.write(csv_line(m.cells()))
                if m.status == STATUS_ERROR:
                    failed = True
                    if not args.quiet:
                        progress.say(f"zorv: {printable(m.file)}: {printable(m.reason)}")
        progress.clear()
        out.flush()
    finally:
        if out is not sys.stdout:
            out.close()
        client.close()
        if cluster is not None:
            cluster.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
