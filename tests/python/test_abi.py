"""The package declares the library's exports exactly as the export table
that CMake checks the built module against (src/surface/exports.txt)."""

import ctypes
import re

import pytest

from zorv import _library

# C types of the table and the ctypes types that pass them.
_CTYPES = {
    "int": ctypes.c_int,
    "const unsigned char*": ctypes.c_void_p,
    "int*": ctypes.POINTER(ctypes.c_int),
    "const char*": ctypes.c_char_p,
}


def _lines(source_dir):
    for line in (source_dir / "src" / "surface" / "exports.txt").read_text().splitlines():
        if line and not line.startswith("#"):
            yield line


def _table(source_dir):
    out = {}
    for line in _lines(source_dir):
        if line.startswith("stride "):
            continue
        m = re.fullmatch(r"(.*[ *])(\w+)\((.*)\)", line)
        assert m, f"unreadable table line {line!r}"
        params = [p.strip() for p in m.group(3).split(",") if p.strip()]
        out[m.group(2)] = (m.group(1).strip(), params)
    return out


class _Recorder:
    """Stands in for a CDLL and records what _declare sets."""

    def __init__(self):
        self.functions = {}

    def __getattr__(self, name):
        return self.functions.setdefault(name, type("Function", (), {})())


def test_declarations_equal_the_export_table(source_dir):
    table = _table(source_dir)
    lib = _Recorder()
    _library._declare(lib)
    assert sorted(lib.functions) == sorted(table)
    for name, (result, params) in table.items():
        f = lib.functions[name]
        assert f.restype is _CTYPES[result], name
        assert list(f.argtypes) == [_CTYPES[p] for p in params], name


def test_row_stride_is_the_tables(source_dir):
    from zorv import _buffer

    row_stride = getattr(_buffer, "row_stride", None)
    if row_stride is None:
        pytest.skip("zorv._buffer.row_stride is gone")
    strides = [tuple(map(int, line.split()[1:])) for line in _lines(source_dir) if line.startswith("stride ")]
    assert strides
    assert [(w, row_stride(w)) for w, _ in strides] == strides


def test_the_loaded_library_has_every_export(source_dir):
    try:
        lib = _library.load_library()
    except _library.LibraryNotFoundError as e:
        pytest.skip(str(e))
    for name in _table(source_dir):
        assert getattr(lib, name) is not None
