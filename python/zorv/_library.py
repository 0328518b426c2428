"""Finding and loading the C libraries, once per process each.

Two libraries: ``zorv`` (the six exports) and ``zorv_io`` (reading files and
measuring them as the tool does). Their file names come from the build
(``_build``, written by CMake). Order for each: an environment variable
(``$ZORV_LIBRARY``, ``$ZORV_IO_LIBRARY``: a path; when set, only it), the
library installed beside this package (its folder relative to the package
is recorded in ``_install_paths`` by ``cmake --install``), the build tree's
(a package staged in a build tree), then the system's
(``ctypes.util.find_library``).
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import threading
from typing import Callable, Dict, List, Optional, Tuple

_lock = threading.Lock()
_loaded: Dict[str, Tuple[ctypes.CDLL, ctypes.PyDLL]] = {}

# kind -> (environment variable, name for find_library)
_KINDS = {"zorv": ("ZORV_LIBRARY", "zorv"), "zorv_io": ("ZORV_IO_LIBRARY", "zorv_io")}


class LibraryNotFoundError(ImportError):
    """A C library could not be loaded; the message lists what was tried."""


def _build():
    try:
        from . import _build as build  # written by CMake
    except ImportError:
        return None
    return build


def _file_names(kind: str) -> List[str]:
    build = _build()
    return list(build.LIBRARY_FILES.get(kind, ())) if build else []


def _beside_package(kind: str) -> List[str]:
    try:
        from . import _install_paths  # written by cmake --install
    except ImportError:
        return []
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.normpath(os.path.join(here, _install_paths.LIBRARY_DIR))
    return [os.path.join(folder, name) for name in _file_names(kind)]


def _in_build_tree(kind: str) -> List[str]:
    build = _build()
    folders = getattr(build, "BUILD_LIBRARY_DIRS", {}) if build else {}
    folder = folders.get(kind)
    return [os.path.join(folder, name) for name in _file_names(kind)] if folder else []


def _candidates(kind: str) -> List[tuple]:
    """(description, path or name) in the order they are tried."""
    variable, short = _KINDS[kind]
    env = os.environ.get(variable)
    if env:
        return [(variable, env)]
    out = [("installed beside the package", p) for p in _beside_package(kind)]
    out += [("the build tree's", p) for p in _in_build_tree(kind)]
    out.append(("system library (ctypes.util.find_library)", ctypes.util.find_library(short)))
    return out


def load(kind: str, declare: Callable[[ctypes.CDLL], None]) -> Tuple[ctypes.CDLL, ctypes.PyDLL]:
    """The library ``kind`` through calls that release the GIL, and the same
    library through calls that keep it (for calls of a few microseconds a
    thread switch costs more than it frees). Raises
    :class:`LibraryNotFoundError` naming every place tried."""
    found = _loaded.get(kind)
    if found is not None:
        return found
    with _lock:
        found = _loaded.get(kind)
        if found is not None:
            return found
        tried = []
        for what, path in _candidates(kind):
            if path is None:
                tried.append(f"{what}: no lib{_KINDS[kind][1]} found")
                continue
            try:
                lib = ctypes.CDLL(path)
                declare(lib)
            except (OSError, AttributeError) as e:
                tried.append(f"{what}: {path}: {e}")
                continue
            held = ctypes.PyDLL(lib._name)
            declare(held)
            _loaded[kind] = (lib, held)
            return lib, held
        names = " or ".join(_file_names(kind)) or f"the {kind} library"
        raise LibraryNotFoundError(
            f"cannot load the {kind} C library; tried:\n  " + "\n  ".join(tried)
            + f"\nset {_KINDS[kind][0]} to the path of {names}")


def _declare(lib: ctypes.CDLL) -> None:
    c_int, vp = ctypes.c_int, ctypes.c_void_p
    pi = ctypes.POINTER(ctypes.c_int)
    lib.PreZorv.argtypes = [vp, c_int, c_int]
    lib.Zorv1.argtypes = [vp, c_int, c_int, c_int]
    lib.Zorv2.argtypes = [vp, pi, pi, c_int, c_int, c_int]
    lib.Zorv3.argtypes = [vp, pi, pi, c_int, c_int, c_int]
    lib.Zorv4.argtypes = [vp, c_int, c_int]
    lib.SaveBitmap.argtypes = [vp, ctypes.c_char_p, c_int, c_int, c_int]
    for name in ("PreZorv", "Zorv1", "Zorv2", "Zorv3", "Zorv4", "SaveBitmap"):
        getattr(lib, name).restype = c_int


def load_library() -> ctypes.CDLL:
    """Loads the library of the six exports on first use and returns it;
    raises :class:`LibraryNotFoundError` naming every place tried."""
    return load("zorv", _declare)[0]


def short_calls(pixels: int):
    """The library for calls that read little of an image (Zorv1..Zorv3 read
    row ends and spans): keeping the GIL for small images, releasing it for
    large ones."""
    lib, held = load("zorv", _declare)
    return held if pixels < _SHORT_CALL_PIXELS else lib


# Below this many pixels Zorv1..Zorv3 take microseconds.
_SHORT_CALL_PIXELS = 1 << 20
