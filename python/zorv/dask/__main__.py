"""python3 -m zorv.dask PATHS... -o out.csv: measure files on a Dask cluster.

Writes one CSV with the rows ``zorv measure --format csv`` gives for the same
files, in input order. Exit status 0 when every image was measured, 1 when
some could not be read (their rows say why), 2 for a usage error, 130 when
interrupted.
"""

from __future__ import annotations

import argparse
import contextlib
import logging
import os
import signal
import sys
import time

from .. import _io
from ..batch import SkipCounts
from ..columns import printable
from ..images import DEFAULT_MAX_PIXELS

_EPILOG = """\
Paths are expanded here (folders walked, -r, -L) and made absolute: every
worker opens each file by its absolute path, so on a cluster of several
machines the files must be at the same paths on every worker (a shared file
system, or the same copies). URLs (file://, http://, https://, memory://, or
any fsspec protocol installed on the workers) are read as bytes by the
worker that measures them.
"""


def _parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(
        prog="python3 -m zorv.dask",
        description="Measure image files on a Dask cluster; one CSV row per picture, "
        "as `zorv measure --format csv`.",
        epilog=_EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    p.add_argument("paths", nargs="*", metavar="PATH",
                   help="image files, folders and URLs ('-': read them from standard input)")
    p.add_argument("--from-file", action="append", default=[], metavar="LIST",
                   help="read one path or URL per line from LIST ('-' for standard input)")
    p.add_argument("-o", "--output", required=True, help="CSV file to write ('-' for stdout)")
    p.add_argument("--resume", action="store_true",
                   help="keep the whole rows of OUTPUT's inputs still listed, measure the rest")
    p.add_argument(
        "--scheduler",
        metavar="ADDRESS",
        help="address of a running scheduler (tcp://host:8786); default: a local cluster "
        "listening on 127.0.0.1 only",
    )
    p.add_argument(
        "--workers",
        type=int,
        metavar="N",
        help="worker processes of the local cluster (default: the usable cores)",
    )
    p.add_argument("--threads-per-worker", type=int, default=1, metavar="N",
                   help="threads of each local worker process (default 1)")
    p.add_argument("-r", "--recursive", action="store_true", help="recurse into sub-folders")
    p.add_argument("-L", "--follow-links", action="store_true",
                   help="follow links to folders met while recursing")
    p.add_argument("--threshold", type=int, metavar="N", help="threshold 0..255 instead of PreZorv's")
    p.add_argument("--rows", default="bottom-up", choices=["bottom-up", "top-down"])
    p.add_argument("--partition-size", type=int, metavar="N",
                   help="files per task (default: about eight tasks per worker thread, "
                   "16 to 1024 files each)")
    p.add_argument("--max-pixels", type=int, default=DEFAULT_MAX_PIXELS, metavar="N")
    p.add_argument("-q", "--quiet", action="store_true",
                   help="no messages for unreadable files, no progress bar")
    return p


def _read_list(name: str):
    """One path per line; empty lines are ignored."""
    if name == "-":
        lines = sys.stdin.read().splitlines()
    else:
        with open(name, encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().splitlines()
    return [line for line in lines if line]


def _plural(n: int, one: str, many: str) -> str:
    return f"{n} {one if n == 1 else many}"


def _progress_bar(futures, client):
    """Dask's own text progress bar, drawn on stderr (stdout may be the CSV)."""
    from distributed.diagnostics.progressbar import TextProgressBar

    class StderrBar(TextProgressBar):
        def _draw_bar(self, *args, **kwargs):
            with contextlib.redirect_stdout(sys.stderr):
                super()._draw_bar(*args, **kwargs)

        def _draw_stop(self, *args, **kwargs):
            with contextlib.redirect_stdout(sys.stderr):
                super()._draw_stop(*args, **kwargs)

    bar = StderrBar(futures, scheduler=client.scheduler.address, loop=client.loop, start=False)
    client.loop.add_callback(bar.listen)
    return bar


def _quiet_dask():
    # Closing a cluster after an interruption logs every closed connection.
    for name in ("distributed", "tornado", "asyncio"):
        logging.getLogger(name).setLevel(logging.CRITICAL)


class _Terminated(KeyboardInterrupt):
    """SIGTERM, stopped as Ctrl-C is."""


def _on_sigterm(signum, frame):
    raise _Terminated()


def main(argv=None) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    if args.scheduler and args.workers:
        parser.error("--workers applies to the local cluster only, not with --scheduler")
    if args.workers is not None and args.workers < 1:
        parser.error("--workers must be at least 1")
    if args.threads_per_worker < 1:
        parser.error("--threads-per-worker must be at least 1")
    if args.threshold is not None and not 0 <= args.threshold <= 255:
        parser.error("--threshold must be 0 to 255")
    if args.partition_size is not None and args.partition_size < 1:
        parser.error("--partition-size must be at least 1")
    if args.max_pixels < 1:
        parser.error("--max-pixels must be a positive number")
    if args.resume and args.output == "-":
        parser.error("--resume needs -o FILE")
    signal.signal(signal.SIGTERM, _on_sigterm)
    try:
        code = _run(args, parser)
    except KeyboardInterrupt as e:
        code = 143 if isinstance(e, _Terminated) else 130
        _quiet_dask()
        print("zorv: interrupted", file=sys.stderr)
    # Done: a late SIGTERM no longer changes the outcome.
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    return code


def _run(args, parser) -> int:
    from . import csv_partition, partition_size_for, plan

    start = time.monotonic()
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
    skipped = SkipCounts()
    items = plan(paths, args.recursive, args.follow_links, skipped)
    if skipped.total:
        print(f"zorv: {skipped.line()}", file=sys.stderr)
    if not items:
        print("zorv: nothing to measure (no image file found)", file=sys.stderr)
        return 1
    terminal = not args.quiet and sys.stderr.isatty()

    # --resume: the whole rows of inputs still listed are kept, by the
    # library's rule. When they are the file's start, the file is cut after
    # them and the rest appended; otherwise the merged rows go to a new file
    # that replaces it at the end.
    header = _io.csv_header().encode("utf-8")
    kept = [(0, 0, 0, 0)] * len(items)
    append = None
    old = b""
    resuming = args.resume and os.path.exists(args.output)
    if resuming:
        try:
            with open(args.output, "rb") as f:
                old = f.read()
            kept, append = _io.resume_rows(old, [name for name, _, _ in items])
        except (OSError, ValueError) as e:
            print(f"zorv: cannot resume {args.output}: {getattr(e, 'strerror', None) or e}",
                  file=sys.stderr)
            return 1
    written = args.output + ".resume" if resuming and append is None else args.output
    todo = [i for i, k in enumerate(kept) if k[0] == k[1]]
    measured = sum(k[2] for k in kept)
    errors = sum(k[3] for k in kept)
    others = 0
    state = {"next": sum(1 for k in kept if k[2]) if append is not None else 0}
    write_failed = False

    def kept_up_to(end):
        while state["next"] < end:
            b, e, _, _ = kept[state["next"]]
            if e > b:
                out.write(old[b:e])
            state["next"] += 1

    from distributed import Client

    cluster = None
    client = None
    out = None
    futures = []
    try:
        if args.scheduler:
            client = Client(args.scheduler)
        else:
            from ._cluster import local_cluster

            cluster = local_cluster(args.workers, args.threads_per_worker,
                                    silence_logs=logging.CRITICAL)
            client = Client(cluster)
        threads = sum(client.nthreads().values()) or 1
        size = args.partition_size or partition_size_for(len(todo), threads)
        # Partitions are runs of inputs to measure, so that kept rows fall
        # between them.
        chunks = []
        for i in todo:
            if chunks and chunks[-1][-1] == i - 1 and len(chunks[-1]) < size:
                chunks[-1].append(i)
            else:
                chunks.append([i])
        futures = client.map(csv_partition, [[items[i] for i in c] for c in chunks],
                             threshold=args.threshold, rows=args.rows,
                             max_pixels=args.max_pixels, pure=False)
        if terminal:
            _progress_bar(futures, client)
        if args.output == "-":
            out = sys.stdout.buffer
        elif append is not None:
            os.truncate(args.output, append)
            out = open(args.output, "ab")
        else:
            out = open(written, "wb")
        if append is None or append < len(header):
            out.write(header)
        # Partitions are written in order as they arrive, each flushed, so the
        # table never has to be whole in this process.
        for chunk, future in zip(chunks, futures):
            text, count, failed, other = future.result()
            future.release()
            kept_up_to(chunk[0])
            out.write(text)
            out.flush()
            state["next"] = chunk[-1] + 1
            measured += count
            errors += len(failed)
            others += other
            if not args.quiet:
                for file, reason in failed:
                    print(f"zorv: {printable(file, True)}: {printable(reason, True)}", file=sys.stderr)
        kept_up_to(len(items))
        out.flush()
    except OSError as e:
        # A full disk or a closed pipe: an error, never a silently short file.
        print(f"zorv: cannot write {'the output' if args.output == '-' else args.output}: "
              f"{e.strerror or e}", file=sys.stderr)
        write_failed = True
    except KeyboardInterrupt:
        _quiet_dask()
        if client is not None and futures:
            with contextlib.suppress(Exception):
                client.cancel(futures)
        raise
    finally:
        if out is not None and out is not sys.stdout.buffer:
            # After a stop, the kept rows not yet written follow out of order;
            # the next --resume puts them in place.
            with contextlib.suppress(OSError):
                if not write_failed:
                    kept_up_to(len(items))
            try:
                out.close()
            except OSError as e:
                if not write_failed:
                    print(f"zorv: cannot write {args.output}: {e.strerror}", file=sys.stderr)
                write_failed = True
            if written != args.output:
                if write_failed:
                    with contextlib.suppress(OSError):
                        os.remove(written)
                else:
                    os.replace(written, args.output)
        _quiet_dask()
        with contextlib.suppress(Exception):
            if client is not None:
                client.close()
            if cluster is not None:
                cluster.close()
    if terminal:
        took = time.monotonic() - start
        print(f"zorv: {_plural(measured - errors, 'image', 'images')} measured, "
              f"{_plural(errors, 'error', 'errors')}, {skipped.total} skipped, "
              + (f"{_plural(others, 'transaction record', 'transaction records')} "
                 "of other types skipped, " if others else "")
              + f"{took:.1f} s ({_plural(threads, 'worker', 'workers')})", file=sys.stderr)
    return 1 if errors or write_failed else 0


if __name__ == "__main__":
    sys.exit(main())
