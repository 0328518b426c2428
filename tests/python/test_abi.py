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


def _io_table(source_dir):
    functions, sizes, constants = {}, {}, {}
    for line in (source_dir / "readers" / "zorv_io_exports.txt").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if "(" in line:
            m = re.fullmatch(r"(.*[ *])(\w+)\((.*)\)", line)
            params = [p.strip() for p in m.group(3).split(",") if p.strip()]
            functions[m.group(2)] = (m.group(1).strip(), params)
        elif words[0] == "struct":
            sizes[words[1]] = int(words[2])
        elif words[0] == "const":
            constants[words[1]] = int(words[2])
        else:
            raise AssertionError(f"unreadable table line {line!r}")
    return functions, sizes, constants


def _io_passes(c, kind, io):
    """Whether the ctypes type passes the C type of the readers' table."""
    P = ctypes.POINTER
    exact = {
        "void": None, "int": ctypes.c_int, "long": ctypes.c_long, "size_t": ctypes.c_size_t,
        "int64_t": ctypes.c_int64, "uint64_t": ctypes.c_uint64, "int*": P(ctypes.c_int),
        "size_t*": P(ctypes.c_size_t), "const char**": P(ctypes.c_char_p),
        "zorv_io_file**": P(ctypes.c_void_p), "zorv_io_inputs**": P(ctypes.c_void_p),
        "zorv_io_limits*": P(io.Limits), "const zorv_io_limits*": P(io.Limits),
        "zorv_io_options*": P(io.Options), "const zorv_io_options*": P(io.Options),
    }
    if c in exact:
        return kind is exact[c]
    if c in ("const char*", "char*"):
        return kind is ctypes.c_char_p
    return c.endswith("*") and kind is ctypes.c_void_p


def test_readers_declarations_are_the_readers_table(source_dir):
    from zorv import _io

    functions, sizes, constants = _io_table(source_dir)
    declared = _io._DECLARATIONS
    assert set(declared) <= set(functions), "declared but not exported"
    for name, (restype, argtypes) in declared.items():
        result, params = functions[name]
        assert _io_passes(result, restype, _io), f"{name}: result {restype} for {result}"
        assert len(argtypes) == len(params), f"{name}: {len(argtypes)} parameters for {params}"
        for i, (kind, c) in enumerate(zip(argtypes, params)):
            assert _io_passes(c, kind, _io), f"{name}: parameter {i} {kind} for {c}"
    assert ctypes.sizeof(_io.Options) == sizes["zorv_io_options"]
    assert ctypes.sizeof(_io.Record) == sizes["zorv_io_record"]
    for name, value in constants.items():
        short = name[len("ZORV_IO_"):]
        if hasattr(_io, short):
            assert getattr(_io, short) == value, name
