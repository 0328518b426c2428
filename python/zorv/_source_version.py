"""The version when the package runs from the source tree (``PYTHONPATH=python``):
read from the project() call of the CMakeLists.txt the package sits in, as
installed packages and wheels get it from CMake in a generated ``_version``."""

from __future__ import annotations

import os
import re

_PROJECT = re.compile(r"project\(\s*Zorv\s+VERSION\s+([0-9]+(?:\.[0-9]+)*)", re.S)


def source_tree_version() -> str:
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        with open(os.path.join(here, "..", "..", "CMakeLists.txt"), encoding="utf-8") as f:
            found = _PROJECT.search(f.read())
    except OSError:
        found = None
    return found.group(1) if found else "0+unknown"
