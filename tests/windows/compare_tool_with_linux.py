#!/usr/bin/env python3
"""zorv.exe against the Linux zorv: the same CSV bytes for the same files.

Each set is measured with `measure --format csv --details` by both tools; the
Windows rows name their files with \\ where Linux has /, and nothing else may
differ:
  conformance  the conformance inputs (tests/conformance, by `zorv synth`);
  fixtures     a folder of every format the readers take (PGM, BMP, PNG of 8
               and 16 bits, TIFF of several compressions, JPEG, JPEG 2000,
               WSQ, transactions), walked with -r;
  data         ../shared/data (real prints, WSQ files, transactions), when
               present.
Then names the Windows tool must carry through the wide API: a non-ASCII
name (folder walk and command line) into the CSV as UTF-8, a path longer
than 260 characters, and a folder with link loops (each folder once).

Usage: compare_tool_with_linux.py --linux-build DIR --windows-tool EXE
           --inputs TXT --work DIR [--data DIR] -- EMULATOR...
Exit status 77 (skipped) when the Linux build lacks the tool.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys

SKIP = 77
UNICODE_NAME = "\u00c4rztin_\u6307\u7d0b.png"  # Ärztin_指紋.png


def run(cmd, cwd, env=None):
    proc = subprocess.run(cmd, cwd=cwd, capture_output=True, env=env)
    if proc.returncode not in (0, 1):
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(cmd),
                                          proc.stderr.decode("utf-8", "replace")))
    return proc.stdout


def compare(label, linux, windows, failures):
    if b"\\" in linux:
        failures.append("%s: the Linux rows hold a backslash; cannot map separators" % label)
        return
    mapped = windows.replace(b"\\", b"/")
    if linux == mapped:
        print("%s: %d rows equal" % (label, linux.count(b"\r\n") - 1))
        return
    a, b = linux.split(b"\r\n"), mapped.split(b"\r\n")
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            failures.append("%s row %d\n  linux:   %r\n  windows: %r" % (label, i, x, y))
    if len(a) != len(b):
        failures.append("%s: %d rows against %d" % (label, len(a), len(b)))


def write_fixtures(folder, linux_tool, write_fixtures_exe, pillow_writer):
    """Every format the readers take, written by Linux tools and Pillow."""
    os.makedirs(folder)
    for name, args in (("synth.pgm", "--size 200x160 --seed 1"),
                       ("synth.bmp", "--size 131x97 --seed 2"),
                       ("synth.png", "--size 256x256 --seed 3")):
        run([linux_tool, "synth"] + shlex.split(args) + ["-o", name], folder)
    if write_fixtures_exe and os.path.exists(write_fixtures_exe):
        run([write_fixtures_exe, folder], folder)
    if pillow_writer:  # JPEG and JPEG 2000 of every layout, with their gray PGMs
        os.makedirs(os.path.join(folder, "pillow"))
        subprocess.run([sys.executable, pillow_writer, os.path.join(folder, "pillow")],
                       capture_output=True)
    try:
        from PIL import Image
    except ImportError:
        return
    base = Image.open(os.path.join(folder, "synth.pgm"))
    for compression in ("raw", "tiff_lzw", "tiff_adobe_deflate", "packbits", "jpeg"):
        try:
            base.save(os.path.join(folder, "tiff-%s.tif" % compression), compression=compression)
        except (OSError, ValueError):
            pass
    wide = Image.new("I;16", base.size)
    wide.putdata([v * 257 for v in base.getdata()])
    wide.save(os.path.join(folder, "sixteen.png"))
    base.convert("RGB").save(os.path.join(folder, "colour.png"))
    base.convert("LA").save(os.path.join(folder, "alpha.png"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linux-build", required=True)
    ap.add_argument("--windows-tool", required=True)
    ap.add_argument("--inputs", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--data")
    ap.add_argument("emulator", nargs="*")
    a = ap.parse_args()

    a.linux_build = os.path.abspath(a.linux_build)
    linux_tool = os.path.join(a.linux_build, "tools", "zorv")
    if not os.path.exists(linux_tool):
        print("no Linux tool in %s: build the ci preset first" % a.linux_build)
        return SKIP
    write_fixtures_exe = os.path.join(a.linux_build, "tests", "fixtures", "zorv_write_fixtures")
    pillow_writer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tool",
                                 "write_pillow_images.py")
    windows_tool = [os.path.abspath(w) if "/" in w else w for w in a.emulator]
    windows_tool.append(os.path.abspath(a.windows_tool))
    # Wine maps Unix names and arguments through the locale's character set.
    env = dict(os.environ, LC_ALL="C.UTF-8")
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    failures = []
    measure = ["measure", "--format", "csv", "--details", "--quiet"]

    # The conformance inputs, named one by one.
    conformance = os.path.join(a.work, "conformance")
    os.makedirs(conformance)
    names = []
    for line in open(a.inputs, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, *args = shlex.split(line)
        run([linux_tool, "synth"] + args + ["-o", name], conformance)
        names.append(name)
    compare("conformance", run([linux_tool] + measure + names, conformance),
            run(windows_tool + measure + names, conformance, env), failures)

    # Every format, through a folder walk.
    fixtures = os.path.join(a.work, "fixtures")
    write_fixtures(fixtures, linux_tool, write_fixtures_exe, pillow_writer)
    compare("fixtures", run([linux_tool] + measure + ["-r", "fixtures"], a.work),
            run(windows_tool + measure + ["-r", "fixtures"], a.work, env), failures)

    # Real captures, when the shared data is there.
    if a.data and os.path.isdir(a.data):
        for sub in ("realprints", "wsq", "an2"):
            folder = os.path.join(a.data, sub)
            if os.path.isdir(folder):
                compare("data/" + sub, run([linux_tool] + measure + ["-r", "."], folder),
                        run(windows_tool + measure + ["-r", "."], folder, env), failures)
    else:
        print("no shared data at %s: real captures not compared" % a.data)

    # A non-ASCII name, found in a folder and named on the command line.
    unicode_dir = os.path.join(a.work, "unicode")
    os.makedirs(unicode_dir)
    shutil.copy(os.path.join(fixtures, "synth.png"), os.path.join(unicode_dir, UNICODE_NAME))
    linux_row = run([linux_tool] + measure + ["synth.png"], fixtures).split(b"\r\n")[1]
    expected = linux_row.replace(b"synth.png", UNICODE_NAME.encode("utf-8"), 1)
    walked = run(windows_tool + measure + ["unicode"], a.work, env).split(b"\r\n")
    named = run(windows_tool + measure + [UNICODE_NAME], unicode_dir, env).split(b"\r\n")
    if len(walked) < 2 or walked[1] != b"unicode\\" + expected:
        failures.append("non-ASCII name from a folder: %r, expected %r" %
                        (walked[1:2], b"unicode\\" + expected))
    if len(named) < 2 or named[1] != expected:
        failures.append("non-ASCII name from the command line: %r, expected %r" %
                        (named[1:2], expected))
    else:
        print("non-ASCII name: %s in the CSV as UTF-8" % UNICODE_NAME)

    # A path longer than 260 characters.
    deep = os.path.join(a.work, "long")
    folder = deep
    while len(folder) - len(a.work) < 300:
        folder = os.path.join(folder, "a-folder-name-of-forty-characters-long--")
    os.makedirs(folder)
    shutil.copy(os.path.join(fixtures, "synth.png"), os.path.join(folder, "print.png"))
    rows = run(windows_tool + measure + ["-r", "long"], a.work, env).split(b"\r\n")
    if len(rows) != 3 or not rows[1].endswith(linux_row[len(b"synth.png"):]):
        failures.append("a path of %d characters: %r" % (len(folder), rows))
    else:
        print("long path: %d characters read" % (len(rows[1].split(b",")[0])))

    # Link loops: each folder once, with and without -L.
    loops = os.path.join(a.work, "loops")
    os.makedirs(os.path.join(loops, "sub"))
    shutil.copy(os.path.join(fixtures, "synth.png"), os.path.join(loops, "sub", "p.png"))
    os.symlink(".", os.path.join(loops, "self"))
    os.symlink("..", os.path.join(loops, "sub", "up"))
    for follow in ([], ["-L"]):
        rows = run(windows_tool + measure + ["-r"] + follow + ["loops"], a.work, env)
        if rows.count(b"p.png") != 1:
            failures.append("link loops %s: %r" % (" ".join(follow) or "without -L", rows))
    print("link loops: each folder once, with and without -L")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
