#!/usr/bin/env python3
"""Writes JPEG and JPEG 2000 files with Pillow, each beside the 8-bit gray
picture the tool must read from it (NAME.expected.pgm).

The expected pictures follow the tool's rules: colour by integer BT.601 luma,
samples above 8 bits scaled by (v * 255 + m / 2) / m, alpha composited over
white after luma. Lossy files are compared with Pillow's own decode (the same
libjpeg and OpenJPEG), lossless ones with the source pixels.

Usage: write_pillow_images.py FOLDER. Exit status 77 when Pillow or one of
its codecs is missing.
"""
import os
import random
import sys

try:
    from PIL import Image, features
except ImportError:
    sys.exit(77)
if not features.check("jpg") or not features.check("jpg_2000"):
    sys.exit(77)


def luma(r, g, b):
    return (299 * r + 587 * g + 114 * b + 500) // 1000


def scale(v, m):
    return (v * 255 + m // 2) // m


def over_white(g, a):
    return (g * a + 255 * (255 - a) + 127) // 255


def save_pgm(path, width, height, values):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height) + bytes(values))


def main():
    out = sys.argv[1]
    rng = random.Random(16)
    w, h = 37, 23  # odd sizes: partial JPEG blocks and code-blocks

    def noise(n, top=255):
        return [rng.randrange(top + 1) for _ in range(n)]

    # A smooth print-like gray picture with some noise, so lossy coding is
    # not trivial.
    gray_values = [(128 + ((x * 7 + y * 3) % 40) * 3 + rng.randrange(9)) % 256
                   for y in range(h) for x in range(w)]
    gray = Image.new("L", (w, h))
    gray.putdata(gray_values)
    rgb_values = list(zip(noise(w * h), noise(w * h), noise(w * h)))
    rgb = Image.new("RGB", (w, h))
    rgb.putdata(rgb_values)

    def write(name, image, **options):
        path = os.path.join(out, name)
        image.save(path, **options)
        return path

    def expect(name, values):
        save_pgm(os.path.join(out, name + ".expected.pgm"), w, h, values)

    def decoded_gray(path):
        im = Image.open(path)
        im.load()
        if im.mode == "L":
            return list(im.getdata())
        return [luma(*p[:3]) for p in im.convert("RGB").getdata()]

    # JPEG: Pillow's decode of the same file, colour through the tool's luma.
    for name, image, options in [
        ("gray.jpg", gray, {"quality": 90}),
        ("colour.jpg", rgb, {"quality": 85}),
        ("colour-444.jpg", rgb, {"quality": 95, "subsampling": 0}),
        ("progressive.jpg", rgb, {"quality": 80, "progressive": True}),
        ("gray-progressive.jpg", gray, {"quality": 70, "progressive": True}),
    ]:
        expect(name, decoded_gray(write(name, image, **options)))

    # JPEG 2000, lossless: exactly the source pixels under the tool's rules.
    expect("gray-lossless.jp2", gray_values)
    write("gray-lossless.jp2", gray, irreversible=False)
    expect("gray-lossless.j2k", gray_values)
    write("gray-lossless.j2k", gray, irreversible=False)
    expect("colour-lossless.jp2", [luma(*p) for p in rgb_values])
    write("colour-lossless.jp2", rgb, irreversible=False)

    deep = noise(w * h, 65535)
    image16 = Image.new("I;16", (w, h))
    image16.putdata(deep)
    expect("gray16-lossless.jp2", [scale(v, 65535) for v in deep])
    write("gray16-lossless.jp2", image16, irreversible=False)

    alpha = noise(w * h)
    rgba = Image.new("RGBA", (w, h))
    rgba.putdata([p + (a,) for p, a in zip(rgb_values, alpha)])
    expect("rgba-lossless.jp2", [over_white(luma(*p), a) for p, a in zip(rgb_values, alpha)])
    write("rgba-lossless.jp2", rgba, irreversible=False)

    la = Image.new("LA", (w, h))
    la.putdata(list(zip(gray_values, alpha)))
    expect("gray-alpha-lossless.jp2", [over_white(g, a) for g, a in zip(gray_values, alpha)])
    write("gray-alpha-lossless.jp2", la, irreversible=False)

    # JPEG 2000, lossy: Pillow's decode through the same OpenJPEG.
    for name, image in [("gray-lossy.jp2", gray), ("colour-lossy.jp2", rgb)]:
        expect(name, decoded_gray(write(name, image, irreversible=True,
                                        quality_mode="rates", quality_layers=[8])))


if __name__ == "__main__":
    main()
