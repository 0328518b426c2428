"""`cmake --install` puts the package where Debian's python3 looks for the
prefix, and the installed package loads the installed library and finds the
installed tool by itself, also after the tree is moved."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest


@pytest.fixture(scope="module")
def build_dir():
    value = os.environ.get("ZORV_BUILD_DIR")
    if not value or not (pathlib.Path(value) / "CMakeCache.txt").exists():
        pytest.skip("ZORV_BUILD_DIR (a configured build tree) is not set")
    return pathlib.Path(value)


def _cache(build_dir, name):
    text = (build_dir / "CMakeCache.txt").read_text()
    m = re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M)
    return m.group(1) if m else None


def test_default_folder_is_on_the_interpreters_path_for_usr_local(build_dir):
    folder = _cache(build_dir, "ZORV_PYTHON_DIR")
    assert folder and not os.path.isabs(folder)
    script = "import site; print('\\n'.join(site.getsitepackages()))"
    paths = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                           check=True).stdout.split()
    assert "/usr/local/" + folder in paths


def test_installed_package_loads_the_installed_library(build_dir, tmp_path):
    first = tmp_path / "first"
    subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(first)],
                   check=True, stdout=subprocess.DEVNULL)
    moved = tmp_path / "moved"
    shutil.move(str(first), str(moved))
    [init] = moved.glob(_cache(build_dir, "ZORV_PYTHON_DIR") + "/zorv/__init__.py")
    site = init.parent.parent
    assert not list(site.rglob("__pycache__"))
    script = (
        "import numpy, zorv\n"
        "lib = zorv.load_library()\n"
        "print(zorv.__file__)\n"
        "print(lib._name)\n"
        "img = numpy.full((5, 6), 200, numpy.uint8); img[1:3, 1:4] = 20\n"
        "print(zorv.measure(img).status)\n"
        "print(zorv.find_tool())\n"
        "print(zorv._io.library()._name if 'zorv_io' in zorv._build.LIBRARY_FILES else '-')\n"
        "print(zorv.__version__)\n"
    )
    env = {k: v for k, v in os.environ.items()
           if k not in ("ZORV_LIBRARY", "ZORV_IO_LIBRARY", "ZORV_TOOL", "PYTHONPATH")}
    env["PATH"] = "/usr/bin:/bin"  # no other zorv to find
    env["PYTHONPATH"] = str(site)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          env=env, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    package, library, status, tool, io_library, version = done.stdout.split()
    assert package.startswith(str(moved)) and library.startswith(str(moved))
    assert os.path.basename(library) == "libzorv.so.3"
    assert status == "ok"
    assert tool == str(moved / "bin" / "zorv")
    assert version == _cache(build_dir, "CMAKE_PROJECT_VERSION")
    if io_library != "-":
        assert io_library.startswith(str(moved)) and "zorv_io" in os.path.basename(io_library)
