#!/usr/bin/env python3
"""Reads a built DLL (Zorv.dll, zorv_io.dll) and checks what a Windows host relies on.

- the export table holds exactly the given names, undecorated, all by name;
- the module imports only KERNEL32 and the C runtime (msvcrt or the UCRT);
- the version record (fixed part and strings) carries the module identity;
- the manifest (type 24, id 2) requests the execution level "asInvoker";
- no other resource is present.

Usage: check_module.py Zorv.dll --exports NAME... --version X.Y.Z [--machine x64|x86]
         [--name zorv_io.dll --description TEXT]   (Zorv.dll's by default)
Prints what it found; exits 1 listing every mismatch.
"""
import argparse
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

MACHINES = {0x8664: "x64", 0x14C: "x86"}
RT_VERSION = 16
RT_MANIFEST = 24
ALLOWED_IMPORTS = re.compile(r"^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$", re.I)


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, nsections, _, _, _, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        dirs = opt + {0x10B: 96, 0x20B: 112}[magic]
        ndirs = struct.unpack_from("<I", data, dirs - 4)[0]
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(ndirs)]
        self.sections = []
        sec = opt + opt_size
        for i in range(nsections):
            vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, sec + 40 * i + 8)
            self.sections.append((va, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("RVA 0x%x outside every section" % rva)

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        rva, size = self.dirs[0]
        if not rva:
            return [], 0
        base = self.offset(rva)
        nfuncs, nnames, _, names_rva = struct.unpack_from("<IIII", self.data, base + 20)[:4]
        names_off = self.offset(names_rva)
        names = [self.cstring(struct.unpack_from("<I", self.data, names_off + 4 * i)[0])
                 for i in range(nnames)]
        return names, nfuncs

    def imports(self):
        rva, _ = self.dirs[1]
        dlls = []
        if not rva:
            return dlls
        pos = self.offset(rva)
        while True:
            desc = struct.unpack_from("<IIIII", self.data, pos)
            if not any(desc):
                return dlls
            dlls.append(self.cstring(desc[3]))
            pos += 20

    def resources(self):
        """Returns {(type, id): bytes} for every resource leaf (first language)."""
        rva, _ = self.dirs[2]
        found = {}
        if not rva:
            return found
        root = self.offset(rva)

        def entries(table):
            named, ids = struct.unpack_from("<HH", self.data, table + 12)
            for i in range(named + ids):
                key, child = struct.unpack_from("<II", self.data, table + 16 + 8 * i)
                yield key, child

        for rtype, tchild in entries(root):
            for rid, ichild in entries(root + (tchild & 0x7FFFFFFF)):
                for _, lchild in entries(root + (ichild & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from("<II", self.data, root + lchild)
                    start = self.offset(data_rva)
                    found.setdefault((rtype, rid), self.data[start:start + size])
        return found


def align4(n):
    return (n + 3) & ~3


def version_node(blob, pos):
    """Parses one VS_VERSIONINFO-style node: (key, value, children, end)."""
    length, value_len, vtype = struct.unpack_from("<HHH", blob, pos)
    end = pos + length
    key_start = pos + 6
    key_end = key_start
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[key_start:key_end].decode("utf-16-le")
    cur = align4(key_end + 2)
    if vtype == 1:
        value = blob[cur:cur + 2 * value_len].decode("utf-16-le").rstrip("\0")
        cur += 2 * value_len
    else:
        value = blob[cur:cur + value_len]
        cur += value_len
    children = []
    cur = align4(cur)
    while cur < end:
        child = version_node(blob, cur)
        children.append(child)
        cur = align4(child[3])
    return key, value, children, end


def read_version(blob):
    key, fixed, children, _ = version_node(blob, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("version record key %r" % key)
    sig, _, fv_ms, fv_ls, pv_ms, pv_ls = struct.unpack_from("<IIIIII", fixed, 0)
    if sig != 0xFEEF04BD:
        raise ValueError("bad VS_FIXEDFILEINFO signature")
    dotted = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for ckey, _, tables, _ in children:
        if ckey == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, value, _, _ in entries:
                    strings[name] = value
    return dotted(fv_ms, fv_ls), dotted(pv_ms, pv_ls), strings


def execution_level(manifest):
    root = ET.fromstring(manifest.decode("utf-8"))
    levels = [el.get("level") for el in root.iter() if el.tag.endswith("}requestedExecutionLevel")]
    return levels


def check(path, exports, version, machine, name="Zorv.dll", description="Zorv for AES2510"):
    errors = []
    if os.path.basename(path) != name:
        errors.append("module file is %s, expected %s" % (os.path.basename(path), name))
    with open(path, "rb") as f:
        pe = PeFile(f.read())

    arch = MACHINES.get(pe.machine, hex(pe.machine))
    print("machine:", arch)
    if machine and arch != machine:
        errors.append("machine %s, expected %s" % (arch, machine))
    if not pe.characteristics & 0x2000:
        errors.append("not a DLL image")

    names, nfuncs = pe.exports()
    print("exports:", " ".join(names))
    if sorted(names) != sorted(exports):
        errors.append("exports %s, expected exactly %s" % (sorted(names), sorted(exports)))
    if nfuncs != len(names):
        errors.append("%d exported functions but %d names" % (nfuncs, len(names)))

    dlls = pe.imports()
    print("imports:", " ".join(dlls))
    for dll in dlls:
        if not ALLOWED_IMPORTS.match(dll):
            errors.append("imports %s" % dll)
    if not any(d.lower() == "kernel32.dll" for d in dlls):
        errors.append("no KERNEL32 import")

    resources = pe.resources()
    print("resources:", " ".join("%d/%d" % k for k in sorted(resources)))
    extra = sorted(set(resources) - {(RT_VERSION, 1), (RT_MANIFEST, 2)})
    if extra:
        errors.append("unexpected resources %s" % extra)

    four = ".".join((version.split(".") + ["0"] * 4)[:4])
    if (RT_VERSION, 1) not in resources:
        errors.append("no version record")
    else:
        file_v, product_v, strings = read_version(resources[(RT_VERSION, 1)])
        print("fixed version:", file_v, product_v)
        for key, value in sorted(strings.items()):
            print("  %s = %s" % (key, value))
        if file_v != four or product_v != four:
            errors.append("fixed versions %s/%s, expected %s" % (file_v, product_v, four))
        wanted = {
            "FileVersion": four,
            "ProductVersion": four,
            "FileDescription": description,
            "InternalName": name,
            "OriginalFilename": name,
            "ProductName": "Zorv",
        }
        for key, value in wanted.items():
            if strings.get(key) != value:
                errors.append("%s is %r, expected %r" % (key, strings.get(key), value))

    if (RT_MANIFEST, 2) not in resources:
        errors.append("no manifest with id 2")
    else:
        levels = execution_level(resources[(RT_MANIFEST, 2)])
        print("manifest execution level:", " ".join(levels))
        if levels != ["asInvoker"]:
            errors.append("execution levels %s, expected ['asInvoker']" % levels)
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module")
    parser.add_argument("--exports", nargs="+", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--machine", choices=sorted(MACHINES.values()))
    parser.add_argument("--name", default="Zorv.dll")
    parser.add_argument("--description", default="Zorv for AES2510")
    args = parser.parse_args()
    try:
        errors = check(args.module, args.exports, args.version, args.machine,
                       args.name, args.description)
    except (ValueError, struct.error, ET.ParseError, KeyError) as exc:
        errors = ["unreadable module: %s" % exc]
    for e in errors:
        print("FAIL:", e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
