#!/usr/bin/env python3
"""Ctrl-C stops zorv.exe measure as it stops the Linux tool: the rows done
stay, complete and in order, the run ends with exit code 130 and says how
many rows it wrote.

Wine turns SIGINT to the process of a Windows program into CTRL_C_EVENT for
its console control handlers, as a console's Ctrl-C does on Windows; the
signal goes to that process alone (not a process group), so that the Wine
services of the prefix are left alone.

Usage: interrupt_test.py --tool zorv.exe --work DIR -- EMULATOR...
"""
import argparse
import os
import signal
import subprocess
import sys
import time

COPIES = 200  # of the demo's 15 files: minutes of work, never done before the signal
ROWS_BEFORE_SIGNAL = 10
TIMEOUT = 120


def windows_path(path):
    """Drive Z: is the Unix root in every Wine prefix."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("emulator", nargs="+")
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    tool = a.emulator + [a.tool]
    demo = os.path.join(a.work, "demo")
    subprocess.run(tool + ["demo", "-o", windows_path(demo)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    images = sorted(n for n in os.listdir(demo) if n.endswith((".pgm", ".png", ".bmp")))
    paths = [windows_path(os.path.join(demo, n)) for n in images] * COPIES
    with open(os.path.join(a.work, "list.txt"), "w") as f:
        f.write("\n".join(paths) + "\n")

    out_path, err_path = os.path.join(a.work, "out.csv"), os.path.join(a.work, "err.txt")
    measure = ["measure", "--format", "csv", "-j", "1", "--from-file"]
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        run = subprocess.Popen(tool + measure + [windows_path(os.path.join(a.work, "list.txt"))],
                               stdout=out, stderr=err)
    failures = []
    try:
        # The wrapper and Wine's loader exec each other: the process is the program's.
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline and run.poll() is None:
            with open(out_path, "rb") as f:
                if f.read().count(b"\n") > ROWS_BEFORE_SIGNAL:
                    break
            time.sleep(0.1)
        if run.poll() is not None:
            print("FAIL: the run ended (exit code %d) before the signal" % run.returncode)
            return 1
        with open("/proc/%d/cmdline" % run.pid, "rb") as f:
            if b"zorv.exe" not in f.read():
                failures.append("process %d is not the program's" % run.pid)
        os.kill(run.pid, signal.SIGINT)
        code = run.wait(timeout=TIMEOUT)
    except (OSError, subprocess.TimeoutExpired) as exc:
        run.kill()
        run.wait()
        print("FAIL: no stop after the signal (%s)" % exc)
        return 1

    with open(out_path, "rb") as f:
        written = f.read()
    with open(err_path, "rb") as f:
        said = f.read().decode("utf-8", "replace")
    rows = written.count(b"\r\n") - 1
    print("exit code %d after %d rows; %s" % (code, rows, said.strip()))
    if code != 130:
        failures.append("exit code %d, expected 130" % code)
    if not written.endswith(b"\r\n"):
        failures.append("the last row is cut: %r" % written[-60:])
    if not 0 < rows < len(paths):
        failures.append("%d rows, expected some of %d" % (rows, len(paths)))
    if "interrupted after %d of %d inputs" % (rows, len(paths)) not in said:
        failures.append("no \"interrupted after %d of %d inputs\" in %r" % (rows, len(paths), said))

    # The rows kept are those an uninterrupted run gives for the same inputs.
    with open(os.path.join(a.work, "first.txt"), "w") as f:
        f.write("\n".join(paths[:rows]) + "\n")
    whole = subprocess.run(tool + measure + [windows_path(os.path.join(a.work, "first.txt"))],
                           capture_output=True).stdout
    if whole != written:
        failures.append("the rows kept differ from a whole run of the same %d files" % rows)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
