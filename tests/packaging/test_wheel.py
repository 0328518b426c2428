"""The wheel: built offline from the source tree (sdist, then the wheel from
it, as `python3 -m build --no-isolation` does, and `pip install
--no-build-isolation` of the sdist), installed into a fresh venv that sees
Debian's packages, where the package loads the libraries inside it with no
environment variable and measures a file and an array."""

import os
import pathlib
import subprocess
import sys
import zipfile

import pytest

SOURCE = pathlib.Path(os.environ.get("ZORV_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
VERSION = os.environ.get("ZORV_PROJECT_VERSION")

# Run in the venv from a folder without a checkout, with nothing pointing at
# a build: whatever loads must come from the installed wheel.
MEASURE = r"""
import os, sys
import numpy, zorv
site = sys.argv[1]
image = numpy.full((48, 64), 210, numpy.uint8)
image[8:40, 12:52] = 35
image[20:28, 30:34] = 120
with open("print.pgm", "wb") as f:
    f.write(b"P5 64 48 255\n" + image.tobytes())
[row] = zorv.measure_file("print.pgm")
m = zorv.measure(image)
assert row.status == m.status == "ok", (row, m)
assert row.as_dict() == dict(m.as_dict(), file="print.pgm"), (row, m)
library = zorv.load_library()._name
assert library.startswith(site), library
assert zorv.__file__.startswith(site), zorv.__file__
from zorv import _io
readers = _io.libraries()[0]._name
assert readers == os.path.join(os.path.dirname(zorv.__file__), "libzorv_io.so.3"), readers
assert _io.version() == zorv.__version__
print(zorv.__version__, library, m.coverage, m.ring_score)
"""


def _environment():
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("ZORV_") and k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return env


def _venv(path):
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(path)],
                   check=True)
    python = path / "bin" / "python"
    site = subprocess.run([str(python), "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"],
                          check=True, capture_output=True, text=True).stdout.strip()
    return python, site


def _measure(python, site, folder):
    folder.mkdir()
    done = subprocess.run([str(python), "-c", MEASURE, site], cwd=folder, env=_environment(),
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    version, library, coverage, ring = done.stdout.split()
    assert version == VERSION
    assert os.path.basename(library) == "libzorv.so.3"
    assert int(coverage) > 0


@pytest.fixture(scope="module")
def dist(tmp_path_factory):
    if not VERSION:
        pytest.skip("ZORV_PROJECT_VERSION is not set (run through CTest)")
    out = tmp_path_factory.mktemp("dist")
    env = _environment()
    env["ZORV_WHEEL_BUILD_DIR"] = str(out / "cmake")  # the sdist's build goes there
    done = subprocess.run([sys.executable, "-m", "build", "--no-isolation", "--outdir", str(out),
                           str(SOURCE)], env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
    return out


def test_wheel_carries_both_libraries_and_the_projects_version(dist):
    [wheel] = dist.glob("*.whl")
    name, version, python_tag, abi, platform = wheel.stem.split("-")
    assert (name, version, python_tag, abi) == ("zorv", VERSION, "py3", "none")
    assert platform.startswith("linux_")
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        generated = archive.read("zorv/_build.py").decode()
    assert {"zorv/libzorv.so.3", "zorv/libzorv_io.so.3", "zorv/_install_paths.py"} <= names
    assert f'VERSION = "{VERSION}"' in generated
    assert "BUILD_LIBRARY_DIRS" not in generated  # nothing of the build machine
    [sdist] = dist.glob("*.tar.gz")
    assert sdist.name == f"zorv-{VERSION}.tar.gz"


def test_installed_wheel_measures_a_file_and_an_array(dist, tmp_path):
    [wheel] = dist.glob("*.whl")
    python, site = _venv(tmp_path / "venv")
    subprocess.run([str(python), "-m", "pip", "install", "-q", "--no-index", "--no-deps",
                    str(wheel)], check=True, env=_environment())
    _measure(python, site, tmp_path / "run")


def test_pip_install_without_build_isolation(dist, tmp_path):
    [sdist] = dist.glob("*.tar.gz")
    python, site = _venv(tmp_path / "venv")
    env = _environment()
    env["ZORV_WHEEL_BUILD_DIR"] = str(tmp_path / "cmake")
    done = subprocess.run([str(python), "-m", "pip", "install", "-q", "--no-index",
                           "--no-build-isolation", str(sdist)], env=env,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
    _measure(python, site, tmp_path / "run")
