"""The package's rows equal `zorv measure --format csv` byte for byte on the same files:
the conformance inputs and the real captures, as PGM and as PNG, TIFF and BMP
copies (gray, colour and palette), in both row orders."""

import os

import numpy as np
import pytest
from PIL import Image

import zorv
from conftest import OPTIONAL_FORMATS, format_of, parse_csv, run_tool

ROW_ORDERS = ["bottom-up", "top-down"]


def colour_of(gray):
    """An RGB picture whose channels differ, so that luma matters."""
    g = gray.astype(np.int32)
    return np.stack([g, (g * 7 + 13) % 256, 255 - g], axis=2).astype(np.uint8)


def write_pnm(path, magic, maxval, samples):
    h, w = samples.shape[:2]
    header = f"{magic}\n# written by the tests\n{w} {h}\n{maxval}\n".encode()
    if magic in ("P2", "P3"):
        body = "\n".join(" ".join(map(str, row.ravel().tolist())) for row in samples).encode()
    else:
        body = samples.astype(">u2" if maxval > 255 else np.uint8).tobytes()
    path.write_bytes(header + body + b"\n")


def write_copies(gray, stem, folder, colour=True):
    """Copies of one picture in the formats and variants the tool reads."""
    out = []

    def save(name, image, **kw):
        path = folder / f"{stem}.{name}"
        image.save(path, **kw)
        out.append(path)

    L = Image.fromarray(gray, "L")
    save("gray.png", L)
    save("gray.tif", L)
    save("gray-lzw.tif", L, compression="tiff_lzw")
    save("gray.bmp", L)
    save("gray.jpg", L)
    save("gray.jp2", L)
    if colour:
        c = colour_of(gray)
        rgb = Image.fromarray(c, "RGB")
        save("rgb.png", rgb)
        save("rgb.tif", rgb)
        save("rgb.bmp", rgb)
        save("rgb.jpg", rgb, quality=90)
        save("rgb.j2k", rgb)
        pal = rgb.quantize(61)
        save("pal.png", pal)
        save("pal.bmp", pal)
        save("pal.tif", pal)
        ascii = (("P3", c), ("P2", gray)) if gray.size <= 256 * 256 else ()
        for magic, samples in (("P6", c), *ascii):
            path = folder / f"{stem}.{magic.lower()}.pnm"
            write_pnm(path, magic, 255, samples)
            out.append(path)
        path = folder / f"{stem}.max100.pgm"
        write_pnm(path, "P5", 100, gray.astype(np.int32) * 100 // 255)
        out.append(path)
        path = folder / f"{stem}.max1000.pgm"
        write_pnm(path, "P5", 1000, gray.astype(np.int32) * 997 // 255 + 2)
        out.append(path)
        save("gray16.png", Image.fromarray(gray.astype(np.uint16) * 257 + 3, "I;16"))
        save("gray16.tif", Image.fromarray(gray.astype(np.uint16) * 250 + 9, "I;16"))
        save("gray4.png", L, bits=4)
        save("bilevel.png", L.point(lambda v: 255 if v > 128 else 0).convert("1"))
        save("bilevel.tif", L.point(lambda v: 255 if v > 128 else 0).convert("1"))
        # Alpha and transparency over white.
        alpha = ((gray.astype(np.int32) * 3 + 40) % 256).astype(np.uint8)
        save("rgba.png", Image.fromarray(np.dstack([c, alpha]), "RGBA"))
        save("rgba.tif", Image.fromarray(np.dstack([c, alpha]), "RGBA"))
        save("la.png", Image.fromarray(np.dstack([gray, alpha]), "LA"))
        save("key.png", L, transparency=int(gray[gray.shape[0] // 2, gray.shape[1] // 2]))
        save("rgbkey.png", rgb, transparency=tuple(int(v) for v in c[0, 0]))
        save("pal-trns.png", pal, transparency=bytes(range(0, 244, 4)))
    return out


def assert_rows_equal(tool_csv, ours):
    """The package's CSV is the tool's, byte for byte, error rows included;
    returns the rows measured."""
    assert zorv.columns.to_csv_text(ours) == tool_csv
    return sum(m.status != "error" for m in ours)


@pytest.fixture(scope="module")
def all_copies(conformance, tmp_path_factory):
    folder, names = conformance
    out = tmp_path_factory.mktemp("copies")
    files = []
    for i, name in enumerate(names):
        gray = zorv.read_image(folder / name)
        # Colour variants of every other one up to 256x256 keep the run short.
        colour = gray.size <= 256 * 256 and i % 2 == 0
        files += write_copies(gray, name.rsplit(".", 1)[0], out, colour)
    return files


@pytest.fixture(scope="module")
def copies(all_copies, tool_lacks):
    """The copies in the formats this tool reads; the others are
    test_formats_built_without_are_refused_with_the_reason's."""
    return [p for p in all_copies if format_of(p) not in tool_lacks]


@pytest.mark.parametrize("rows", ROW_ORDERS)
def test_conformance_pgm_csv_is_the_tools(tool, conformance, rows):
    folder, names = conformance
    paths = [str(folder / n) for n in names]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", "--rows", rows, *paths], folder)
    ours = zorv.measure_files(paths, rows=rows)
    assert zorv.columns.to_csv_text(ours) == expected


@pytest.mark.parametrize("rows", ROW_ORDERS)
def test_conformance_copies_match_the_tool(tool, copies, rows):
    paths = [str(p) for p in copies]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", "--rows", rows, *paths], "/")
    ours = zorv.measure_files(paths, rows=rows)
    assert assert_rows_equal(expected, ours) == len(paths)


@pytest.mark.parametrize("rows", ROW_ORDERS)
def test_real_captures_match_the_tool(tool, realprints, tool_lacks, tmp_path, rows):
    files = [str(p) for p in realprints]
    for p in realprints:
        gray = zorv.read_image(p)
        files += [str(c) for c in write_copies(gray, p.stem, tmp_path, colour=False)
                  if format_of(c) not in tool_lacks]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", "--rows", rows, *files], "/")
    ours = zorv.measure_files(files, rows=rows)
    assert assert_rows_equal(expected, ours) == len(files)


def test_folders_expand_as_the_tools(tool, conformance, tmp_path):
    folder, names = conformance
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    for i, name in enumerate(names[:6]):
        target = tree / ("sub" if i % 2 else "") / name.upper().replace(".PGM", ".Pgm")
        target.write_bytes((folder / name).read_bytes())
    # Odd names: CSV quoting, bytes that are not UTF-8.
    (tree / 'a,"quoted".pgm').write_bytes((folder / names[0]).read_bytes())
    bad = os.fsencode(str(tree)) + b"/bad\xff\xfe.pgm"
    with open(bad, "wb") as f:
        f.write((folder / names[1]).read_bytes())
    # Skipped: other extensions, special files, broken links; a link to a
    # folder only with follow_links, and each folder once.
    (tree / "notes.txt").write_text("not an image")
    os.mkfifo(tree / "pipe.pgm")
    os.symlink(tree / "missing.png", tree / "dangling.png")
    os.symlink(tree / "sub", tree / "linked")
    # Unreadable files: error rows with the tool's reasons.
    png = tmp_path / "whole.png"
    Image.fromarray(zorv.read_image(folder / names[0]), "L").save(png)
    (tree / "cut.png").write_bytes(png.read_bytes()[:400])
    (tree / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\nbroken")
    (tree / "empty.bmp").write_bytes(b"")
    for options, kwargs in (([], {}), (["-r"], {"recursive": True}),
                            (["-r", "-L"], {"recursive": True, "follow_links": True})):
        expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", *options, str(tree),
                                   str(tree / "pipe.pgm")], "/")
        ours = zorv.measure_files([str(tree), str(tree / "pipe.pgm")], **kwargs)
        rows = parse_csv(expected)
        assert [r["file"] for r in rows] == [zorv.columns.printable(m.file) for m in ours]
        assert [r["status"] for r in rows] == [m.status for m in ours]
        measured = sum(r["status"] != "error" for r in rows)
        assert assert_rows_equal(expected, ours) == measured
        # The file cells' bytes, quoting and escapes included.
        first = [line.split(".pgm", 1)[0] for line in expected.split("\r\n") if "quoted" in line or "bad" in line]
        text = zorv.columns.to_csv_text(ours)
        assert first and first == [line.split(".pgm", 1)[0] for line in text.split("\r\n")
                                   if "quoted" in line or "bad" in line]


def test_multi_page_tiff_gives_a_row_per_page(tool, conformance, tool_lacks, tmp_path):
    if "TIFF" in tool_lacks:
        pytest.skip(f"the tool refuses TIFF: {tool_lacks['TIFF']}")
    folder, names = conformance
    pages = [Image.fromarray(zorv.read_image(folder / n), "L") for n in names[:4]]
    path = tmp_path / "batch.tif"
    pages[0].save(path, save_all=True, append_images=pages[1:])
    truncated = tmp_path / "cut.tif"
    truncated.write_bytes(path.read_bytes()[: path.stat().st_size * 2 // 3])
    files = [str(path), str(truncated)]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", *files], tmp_path)
    ours = zorv.measure_files(files)
    assert [m.file for m in ours][:4] == [str(path)] + [f"{path}[{k}]" for k in (2, 3, 4)]
    assert_rows_equal(expected, ours)


LIBRARIES = {"TIFF": "libtiff", "JPEG": "libjpeg", "JPEG 2000": "OpenJPEG"}


@pytest.mark.parametrize("name", OPTIONAL_FORMATS)
def test_formats_built_without_are_refused_with_the_reason(tool, all_copies, tool_lacks, name):
    """A tool built without a codec refuses every copy in its format, each
    with a reason naming the library, and still measures the rest."""
    if name not in tool_lacks:
        pytest.skip(f"the tool reads {name}")
    lacking = [str(p) for p in all_copies if format_of(p) == name]
    assert lacking
    paths = [str(p) for p in all_copies if format_of(p) not in tool_lacks][:3] + lacking
    rows = parse_csv(run_tool(tool, ["measure", "--format", "csv", "--quiet", *paths], "/"))
    assert [r["file"] for r in rows] == paths
    for r in rows[: len(paths) - len(lacking)]:
        assert r["status"] != "error", r
    for r in rows[len(paths) - len(lacking):]:
        assert r["status"] == "error", r
        assert LIBRARIES[name] in r["reason"] and "\n" not in r["reason"], r
