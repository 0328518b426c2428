#!/usr/bin/env python3
"""Checks the include and import graph of the tree: no layer reaches up, and
no two folders depend on each other, however indirectly.

Layers, lowest first: the public headers (include/), the library's surface
(src/surface), its measures (src/spatial, src/frequency, src/bitmap), the
readers library (readers/), the tool (tools/). A C or C++ file may include its
own folder's headers and those of any lower layer; within a layer, the graph
of folders must have no circle. In the Python package, the core modules
(python/zorv/*.py) import neither the Dask path nor the report, which sit on
top of them. Tests, benchmarks, fuzz targets and examples may use everything.
Prints each fault and exits 1 when there is one.
"""

from __future__ import annotations

import ast
import re
import subprocess
import sys
from collections import defaultdict
from pathlib import Path, PurePosixPath

LAYERS = [
    ("include",),
    ("src/surface",),
    ("src/spatial", "src/frequency", "src/bitmap"),
    ("readers",),
    ("tools",),
]
# Roots that quoted includes are resolved against, as the build's include paths.
INCLUDE_ROOTS = ["include", "src", "readers", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(folder: str) -> int:
    for i, names in enumerate(LAYERS):
        if any(folder == n or folder.startswith(n + "/") for n in names):
            return i
    return -1


def component(folder: str) -> str:
    """The unit of the circle check: a folder, with src/frequency/fast counted
    as part of src/frequency (the fast path is the frequency measure's own)."""
    if folder.startswith("src/frequency"):
        return "src/frequency"
    return folder


def main() -> int:
    root = Path(__file__).resolve().parents[2]
    files = subprocess.run(
        ["git", "ls-files", *(n for names in LAYERS for n in names), "python/zorv"],
        cwd=root, capture_output=True, text=True, check=True,
    ).stdout.split()
    faults = []
    edges = defaultdict(set)
    for name in files:
        path = PurePosixPath(name)
        if path.suffix not in (".h", ".hpp", ".c", ".cpp"):
            continue
        here = str(path.parent)
        for inc in INCLUDE.findall((root / name).read_text(errors="replace")):
            target = None
            for base in [here, *INCLUDE_ROOTS]:
                if (root / base / inc).exists():
                    target = str(PurePosixPath(base, inc).parent)
                    break
            if target is None or target == here:
                continue  # a system or generated header, or its own folder
            if layer_of(target) > layer_of(here):
                faults.append(f"{name}: includes {inc} from {target}, a layer above")
            a, b = component(here), component(target)
            if a != b:
                edges[a].add(b)

    # A circle of folders: depth-first search for an edge back onto the path.
    state = {}
    path_stack = []

    def visit(node):
        state[node] = "open"
        path_stack.append(node)
        for nxt in sorted(edges[node]):
            if state.get(nxt) == "open":
                circle = path_stack[path_stack.index(nxt):] + [nxt]
                faults.append("circle: " + " -> ".join(circle))
            elif nxt not in state:
                visit(nxt)
        path_stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)

    for name in files:
        path = PurePosixPath(name)
        if path.suffix != ".py" or str(path.parent) != "python/zorv":
            continue
        tree = ast.parse((root / name).read_text(), name)
        for node in tree.body:  # imports at module level
            mods = []
            if isinstance(node, ast.Import):
                mods = [a.name for a in node.names]
            elif isinstance(node, ast.ImportFrom):
                mods = [("." * node.level) + (node.module or "")]
            for mod in mods:
                if re.match(r"^(zorv\.|\.)(dask|report)\b", mod):
                    faults.append(f"{name}: the core package imports {mod}, which sits on top of it")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
