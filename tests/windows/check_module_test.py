#!/usr/bin/env python3
"""The module checks reject what they exist to reject: copies of the built
Zorv.dll with one field changed each (an export name, an import, a version
string, the fixed version, the execution level) must each fail with the
matching message, and the unchanged module must pass.

Usage: check_module_test.py Zorv.dll --exports NAME... --version X.Y.Z --machine x64|x86
"""
import argparse
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_module  # noqa: E402


def utf16(text):
    return text.encode("utf-16-le")


def fixed_version_patch(data):
    sig = struct.pack("<I", 0xFEEF04BD)
    at = data.index(sig)
    out = bytearray(data)
    struct.pack_into("<I", out, at + 8, (3 << 16) | 1)  # FileVersionMS: 3.1
    return bytes(out)


# (name, change of the file's bytes, text expected in one of the errors)
CASES = [
    ("renamed export", lambda d: d.replace(b"Zorv4\0", b"Zorv9\0", 1), "exports"),
    ("extra import", lambda d: d.replace(b"KERNEL32.dll\0", b"USER32.dll\0\0\0", 1), "imports USER32.dll"),
    ("file description", lambda d: d.replace(utf16("Zorv for AES2510"), utf16("Zorv for AES2511"), 1),
     "FileDescription"),
    ("original file name", lambda d: d.replace(utf16("Zorv.dll"), utf16("Zorx.dll")), "OriginalFilename"),
    ("product version string", lambda d: d.replace(utf16("ProductVersion") + b"\0\0" + utf16("3"),
                                                   utf16("ProductVersion") + b"\0\0" + utf16("4"), 1),
     "ProductVersion"),
    ("fixed file version", fixed_version_patch, "fixed versions"),
    ("execution level", lambda d: d.replace(b'"asInvoker"', b'"asInvokeX"', 1),
     "execution levels"),
]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("module")
    p.add_argument("--exports", nargs="+", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--machine", required=True)
    a = p.parse_args()
    original = open(a.module, "rb").read()
    failures = []
    if check_module.check(a.module, a.exports, a.version, a.machine):
        failures.append("the built module itself fails")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "Zorv.dll")
        for name, change, wanted in CASES:
            changed = change(original)
            if changed == original:
                failures.append("%s: nothing to change in the module" % name)
                continue
            with open(path, "wb") as f:
                f.write(changed)
            errors = check_module.check(path, a.exports, a.version, a.machine)
            if not any(wanted in e for e in errors):
                failures.append("%s: not caught (errors: %s)" % (name, errors))
            else:
                print("caught: %s" % name)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
