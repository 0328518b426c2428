"""What to tell a user whose interpreter lacks a module the package needs."""

from __future__ import annotations

import os
import sys

# Debian's interpreter, which takes its modules from the python3-* packages.
DEBIAN_PYTHON = "/usr/bin/python3"


def _is_debian_python(executable: str) -> bool:
    try:
        return os.path.samefile(os.path.realpath(executable), os.path.realpath(DEBIAN_PYTHON))
    except OSError:
        return False


def missing(module: str, debian_package: str) -> ModuleNotFoundError:
    """The error for a missing ``module``, naming the package that brings it
    for this interpreter."""
    exe = sys.executable or "python3"
    if _is_debian_python(exe):
        hint = f"install Debian's {debian_package} (apt-get install {debian_package})"
    else:
        hint = (f"run Debian's {DEBIAN_PYTHON}, which has it from the {debian_package} "
                f"package (apt-get install {debian_package}), or install {module} for this "
                f"interpreter ({exe} -m pip install {module})")
    return ModuleNotFoundError(
        f"zorv needs {module}, which {exe} cannot import: {hint}", name=module)
