"""Finding the ``zorv`` tool, which the audit report runs to draw its
pictures (the package reads every file through the readers library).

Order: ``$ZORV_TOOL`` (a path; when set, only it), the tool installed beside
the package (its location relative to the package is recorded in
``_install_paths`` by ``cmake --install``), then ``zorv`` on ``PATH``.
"""

from __future__ import annotations

import os
import shutil
import sys
from typing import List, Optional, Tuple

from .images import ImageError


class ToolNotFoundError(ImageError):
    """The ``zorv`` tool was not found; the message lists what was tried
    and how to set ``ZORV_TOOL``."""


def _executable(path: str) -> bool:
    return os.path.isfile(path) and os.access(path, os.X_OK)


def _beside_package() -> Optional[str]:
    try:
        from . import _install_paths  # written by cmake --install
    except ImportError:
        return None
    folder = getattr(_install_paths, "TOOL_DIR", None)
    if folder is None:
        return None
    here = os.path.dirname(os.path.abspath(__file__))
    name = "zorv.exe" if sys.platform == "win32" else "zorv"
    return os.path.normpath(os.path.join(here, folder, name))


def search_tool() -> Tuple[Optional[str], List[str]]:
    """The ``zorv`` executable, or None, and the places tried without it:
    ``ZORV_TOOL`` (alone when set), installed beside the package, PATH."""
    env = os.environ.get("ZORV_TOOL")
    if env:
        if _executable(env):
            return env, []
        return None, [f"ZORV_TOOL={env} (not an executable file)"]
    tried = ["ZORV_TOOL (not set)"]
    beside = _beside_package()
    if beside is not None:
        if _executable(beside):
            return beside, []
        tried.append(f"{beside} (installed beside the package; absent)")
    found = shutil.which("zorv")
    if found:
        return found, []
    tried.append("zorv on PATH (not found)")
    return None, tried


def find_tool() -> str:
    """The path of the ``zorv`` executable; raises :class:`ToolNotFoundError`
    naming every place tried."""
    found, tried = search_tool()
    if found is None:
        raise ToolNotFoundError(
            "the zorv tool was not found; tried "
            + ", ".join(tried) + "; set ZORV_TOOL to the path of the zorv executable")
    return found
