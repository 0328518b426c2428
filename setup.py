"""Builds the wheel: the Python package plus the two shared libraries, made by
CMake from the same sources and placed inside the package, so that an
installed wheel loads its own libraries with no environment variable. The
version is the project's, from CMake's project() call."""

import importlib.util
import os
import shutil
import subprocess
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

ROOT = Path(__file__).resolve().parent
LIBRARIES = ("zorv", "zorv_io")  # the CMake targets the wheel carries


def load_file(path, name):
    """A module loaded from its file, without importing the package (which
    needs numpy)."""
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def project_version():
    # The package's own reader of project().
    path = ROOT / "python" / "zorv" / "_source_version.py"
    return load_file(path, "_zorv_source_version").source_tree_version()


class BuildWithLibraries(build_py):
    """build_py, then the libraries by CMake into the built package."""

    def run(self):
        super().run()
        build = Path(os.environ.get("ZORV_WHEEL_BUILD_DIR", ROOT / "build" / "wheel"))
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
             "-DZORV_BUILD_TESTS=OFF", "-DZORV_BUILD_TOOLS=OFF", "-DZORV_BUILD_EXAMPLES=OFF",
             "-DZORV_BUILD_IO=ON", "-DZORV_INSTALL_PYTHON=OFF"]
            + (["-G", "Ninja"] if shutil.which("ninja") else []),
            check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", *LIBRARIES], check=True)
        package = Path(self.build_lib) / "zorv"
        # CMake's record of the version and the libraries' names (their
        # SONAMEs, as the loader asks for them), as installed.
        record = build / "python-install" / "_build.py"
        shutil.copyfile(record, package / "_build.py")
        # A wheel keeps no symbolic links: each library is stored once, under
        # its SONAME.
        names = load_file(record, "_zorv_build").LIBRARY_FILES
        for target in LIBRARIES:
            name = names[target][0]
            shutil.copyfile(next(build.glob(f"**/{name}")), package / name)
            os.chmod(package / name, 0o755)
        (package / "_install_paths.py").write_text(
            "# Written by the wheel's build: the libraries sit in the package.\n"
            'LIBRARY_DIR = "."\n')


class WithLibraries(Distribution):
    """A distribution with native code: installed as platform files."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    """Tagged for this platform (it holds native libraries) but for any
    Python 3: the libraries are loaded by ctypes, not built for one ABI."""

    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", platform


setup(version=project_version(), distclass=WithLibraries,
      cmdclass={"build_py": BuildWithLibraries, "bdist_wheel": PlatformWheel})
