"""One version, project()'s, everywhere it shows: the tool, both libraries'
SONAMEs and version calls, the pkg-config and CMake package files, the Python
package (generated and from the source tree), the wheel and the Debian
packages."""

import ctypes
import gzip
import os
import pathlib
import re
import subprocess
import sys

import pytest

VERSION = os.environ.get("ZORV_PROJECT_VERSION", "")
BUILD = pathlib.Path(os.environ.get("ZORV_BUILD_DIR", "."))
SOURCE = pathlib.Path(os.environ.get("ZORV_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
MAJOR = VERSION.split(".")[0]

if not VERSION:
    pytest.skip("ZORV_PROJECT_VERSION is not set (run through CTest)", allow_module_level=True)


def _cache(name):
    text = (BUILD / "CMakeCache.txt").read_text()
    found = re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M)
    return found.group(1) if found else None


def test_tool():
    out = subprocess.run([os.environ["ZORV_TOOL"], "--version"], capture_output=True,
                         text=True, check=True).stdout
    assert out == f"zorv {VERSION}\n"


@pytest.mark.parametrize("variable, soname", [
    ("ZORV_LIBRARY", f"libzorv.so.{MAJOR}"),
    ("ZORV_IO_LIBRARY", f"libzorv_io.so.{MAJOR}"),
])
def test_library_file_and_soname(variable, soname):
    path = pathlib.Path(os.environ[variable])
    assert path.resolve().name == f"{soname.rsplit('.', 1)[0]}.{VERSION}"
    dynamic = subprocess.run(["readelf", "-d", str(path)], capture_output=True, text=True,
                             check=True).stdout
    assert f"Library soname: [{soname}]" in dynamic


def test_readers_library_reports_the_version():
    readers = ctypes.CDLL(os.environ["ZORV_IO_LIBRARY"])
    readers.zorv_io_version.restype = ctypes.c_char_p
    assert readers.zorv_io_version().decode() == VERSION


@pytest.mark.parametrize("name", ["zorv.pc", "zorv_io.pc"])
def test_pkg_config_files(name):
    text = (BUILD / name).read_text()
    assert re.search(r"^Version: (.*)$", text, re.M).group(1) == VERSION


def test_cmake_package():
    text = (BUILD / "ZorvConfigVersion.cmake").read_text()
    assert re.search(r'set\(PACKAGE_VERSION "([^"]*)"\)', text).group(1) == VERSION


def test_python_package_generated_and_from_the_source_tree():
    for staged in ("python-install", "python-stage"):
        generated = (BUILD / staged / "_build.py").read_text()
        assert f'VERSION = "{VERSION}"' in generated
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(SOURCE / "python")
    out = subprocess.run([sys.executable, "-c", "import zorv; print(zorv.__version__)"],
                         env=env, capture_output=True, text=True, check=True).stdout
    assert out.strip() == VERSION
    # No copy of the version written out by hand in the package.
    for path in (SOURCE / "python" / "zorv").rglob("*.py"):
        assert VERSION not in path.read_text(), path


def test_wheel_metadata():
    out = subprocess.run([sys.executable, str(SOURCE / "setup.py"), "--version"],
                         cwd=SOURCE, capture_output=True, text=True, check=True).stdout
    assert out.strip().splitlines()[-1] == VERSION


def test_debian_packages():
    config = (BUILD / "CPackConfig.cmake").read_text()
    assert f'set(CPACK_PACKAGE_VERSION "{VERSION}")' in config
    revision = _cache("ZORV_DEB_REVISION")
    assert f'set(CPACK_DEBIAN_PACKAGE_RELEASE "{revision}")' in config
    changelog = (BUILD / "packaging" / "debian" / "changelog.Debian").read_text()
    assert changelog.startswith(f"zorv ({VERSION}-{revision}) ")
    built = BUILD / "packaging" / "debian" / "changelog.Debian.gz"
    if built.exists():
        assert gzip.decompress(built.read_bytes()).decode() == changelog
