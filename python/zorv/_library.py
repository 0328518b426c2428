"""Finding and loading the C library, once per process.

Order: ``$ZORV_LIBRARY`` (a path), the library installed beside this package
(its location relative to the package is recorded in ``_install_paths`` by
``cmake --install``), then the system's (``ctypes.util.find_library``).
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
import threading
from typing import List, Optional

_lock = threading.Lock()
_lib: Optional[ctypes.CDLL] = None
_held: Optional[ctypes.PyDLL] = None


class LibraryNotFoundError(ImportError):
    """The C library could not be loaded; the message lists what was tried."""


def _file_names() -> List[str]:
    if sys.platform == "win32":
        return ["Zorv.dll"]
    if sys.platform == "darwin":
        return ["libzorv.3.dylib", "libzorv.dylib"]
    return ["libzorv.so.3", "libzorv.so"]


def _beside_package() -> List[str]:
    try:
        from . import _install_paths  # written by cmake --install
    except ImportError:
        return []
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.normpath(os.path.join(here, _install_paths.LIBRARY_DIR))
    return [os.path.join(folder, name) for name in _file_names()]


def _candidates() -> List[tuple]:
    """(description, path or name) in the order they are tried."""
    out = []
    env = os.environ.get("ZORV_LIBRARY")
    if env:
        return [("ZORV_LIBRARY", env)]
    for path in _beside_package():
        out.append(("installed beside the package", path))
    found = ctypes.util.find_library("zorv")
    if found:
        out.append(("system library (ctypes.util.find_library)", found))
    else:
        out.append(("system library (ctypes.util.find_library)", None))
    return out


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
    """Loads the library on first use and returns it; raises
    :class:`LibraryNotFoundError` naming every place tried."""
    global _lib, _held
    if _lib is not None:
        return _lib
    with _lock:
        if _lib is not None:
            return _lib
        tried = []
        for what, path in _candidates():
            if path is None:
                tried.append(f"{what}: no libzorv found")
                continue
            try:
                # use_errno: SaveBitmap's errno says why a file was not written.
                lib = ctypes.CDLL(path, use_errno=True)
                _declare(lib)
            except (OSError, AttributeError) as e:
                tried.append(f"{what}: {path}: {e}")
                continue
            # The same library through calls that keep the GIL: for calls of a
            # few microseconds a thread switch costs more than it frees.
            held = ctypes.PyDLL(lib._name)
            _declare(held)
            _held = held
            _lib = lib
            return lib
        raise LibraryNotFoundError(
            "cannot load the zorv C library; tried:\n  "
            + "\n  ".join(tried)
            + "\nset ZORV_LIBRARY to the path of libzorv.so.3 (Zorv.dll on Windows)"
        )


def short_calls(pixels: int):
    """The library for calls that read little of an image (Zorv1..Zorv3 read
    row ends and spans): keeping the GIL for small images, releasing it for
    large ones."""
    lib = load_library()
    return _held if pixels < _SHORT_CALL_PIXELS else lib


# Below this many pixels Zorv1..Zorv3 take microseconds.
_SHORT_CALL_PIXELS = 1 << 20
