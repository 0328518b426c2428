#!/usr/bin/env python3
"""Writes the small generated seed corpora under fuzz/corpus/<target>/.

Run from anywhere; it replaces the files it writes and leaves others alone.
"""
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pixel_seeds():
    rng = random.Random(1)

    def seed(name, w, h, t, pixels):
        write("pixel_exports", name, struct.pack("<hhi", w, h, t) + bytes(pixels))

    seed("one_pixel", 1, 1, 128, [7])
    seed("black_white", 2, 1, 1, [0, 255])
    seed("five_by_three", 5, 3, 100, [200, 50, 200, 9, 9, 0, 0, 0] * 3)
    seed("stripes_4x4", 4, 4, 127, [0, 255] * 8)
    seed("threshold_minus_one", 8, 8, -1, [rng.randrange(256) for _ in range(64)])
    seed("threshold_256", 8, 8, 256, [rng.randrange(256) for _ in range(64)])
    seed("zero_width", 0, 9, 10, [1, 2, 3])
    seed("negative_height", 9, -3, 10, [1, 2, 3])
    seed("most_negative", -32768, -32768, -(2**31), [])
    seed("ridges_130x129", 130, 129, 128,
         [int(127 + 120 * ((x // 3) % 2)) for x in range(260)])
    seed("noise_257x256", 257, 256, 90, [rng.randrange(256) for _ in range(1031)])
    seed("one_bright_300x280", 300, 280, 0, [0] * 997 + [250])


def save_bitmap_seeds():
    def seed(name, w, h, flip, null, pixels):
        write("save_bitmap", name, struct.pack("<hhiB", w, h, flip, null) + bytes(pixels))

    seed("five_by_three_flip", 5, 3, 1, 0, range(24))
    seed("five_by_three_noflip", 5, 3, 0, 0, range(24))
    seed("one_pixel", 1, 1, -1, 0, [9, 1, 2, 3])
    seed("four_by_two", 4, 2, 5, 0, [0, 255] * 4)
    seed("zero_width", 0, 7, 1, 0, [])
    seed("zero_height", 9, 0, 0, 0, [])
    seed("negative_width", -5, 3, 0, 0, [1])
    seed("negative_height", 5, -3, 1, 0, [1])
    seed("null_data", 6, 6, 0, 1, [])
    seed("null_data_zero_size", 0, 0, 0, 1, [])
    seed("wide_64x64", 64, 64, 1, 0, range(256))


def le(fmt, *values):
    return struct.pack("<" + fmt, *values)


def bmp(width, height, bits, pixels, palette=None, off=None, size=None, clr_used=0,
        compression=0, info_size=40):
    if palette is None and bits == 8:
        palette = b"".join(bytes([i, i, i, 0]) for i in range(256))
    palette = palette or b""
    off = 14 + 40 + len(palette) if off is None else off
    total = off + len(pixels) if size is None else size
    header = b"BM" + le("IHHI", total, 0, 0, off)
    info = le("IiiHHIIiiII", info_size, width, height, 1, bits, compression, 0, 0, 0,
              clr_used, 0)
    return header + info + palette + pixels


def bmp_seeds():
    w = lambda name, data: write("bmp_reader", name, data)
    gray = bytes(range(8)) * 3  # 5 x 3, stride 8
    w("gray8_5x3", bmp(5, 3, 8, gray))
    w("gray8_top_down", bmp(5, -3, 8, gray))
    w("rgb24_4x2", bmp(4, 2, 24, bytes(range(24))))
    w("rgb32_3x3", bmp(3, 3, 32, bytes(range(36))))
    w("short_palette", bmp(2, 2, 8, bytes(8), palette=bytes(range(16)), clr_used=4))
    # Lying headers.
    w("lie_huge_sizes", bmp(100000, 100000, 8, bytes(16)))
    w("lie_offset_past_end", bmp(5, 3, 8, gray, off=1 << 30))
    w("lie_palette_count", bmp(5, 3, 8, gray, clr_used=0xFFFFFFFF))
    w("lie_negative_width", bmp(-5, 3, 8, gray))
    w("lie_min_height", bmp(5, -(2**31), 8, gray))
    w("lie_bits_7", bmp(5, 3, 7, gray))
    w("lie_rle8", bmp(5, 3, 8, gray, compression=1))
    w("rle8", bmp(4, 2, 8, bytes([4, 7, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1])))
    gray16 = b"".join(bytes([i * 17, i * 17, i * 17, 0]) for i in range(16))
    w("rle4", bmp(4, 1, 4, bytes([3, 0xF0, 1, 0x30, 0, 1]), palette=gray16, compression=2))
    w("gray1", bmp(3, 1, 1, bytes([0xA0, 0, 0, 0]), palette=bytes([0, 0, 0, 0, 255, 255, 255, 0])))
    w("lie_core_header", bmp(5, 3, 8, gray, info_size=12))
    w("lie_info_size_huge", bmp(5, 3, 8, gray, info_size=0x7FFFFFFF))
    w("lie_truncated", bmp(5, 3, 8, gray)[:30])
    w("lie_pixels_short", bmp(64, 64, 8, bytes(100)))
    w("lie_rgb24_overflow", bmp(0x40000000, 1, 24, bytes(12)))


def pnm_seeds():
    w = lambda name, data: write("pnm_reader", name, data)
    w("p5_4x3", b"P5\n4 3\n255\n" + bytes(range(0, 240, 20)))
    w("p5_comments", b"P5 # a comment\n# another\n2 2\n# more\n255\n\x00\x40\x80\xff")
    w("p2_ascii", b"P2\n3 2\n255\n0 128 255\n10 20 30\n")
    w("p6_colour", b"P6\n2 2\n255\n" + bytes(range(12)))
    w("p3_ascii_colour", b"P3\n1 2\n255\n255 0 0\n0 0 255\n")
    w("p5_maxval_15", b"P5\n2 1\n15\n\x00\x0f")
    # Lying headers.
    w("lie_huge_sizes", b"P5\n99999999 99999999\n255\n" + bytes(16))
    w("lie_negative", b"P5\n-3 4\n255\n" + bytes(12))
    w("lie_overflowing_number", b"P5\n184467440737095516160 1\n255\n\x00")
    w("lie_maxval_zero", b"P5\n2 2\n0\n" + bytes(4))
    w("lie_maxval_16bit", b"P5\n2 2\n65535\n" + bytes(8))
    w("lie_missing_maxval", b"P5\n2 2\n")
    w("lie_short_data", b"P5\n64 64\n255\n" + bytes(100))
    w("lie_ascii_out_of_range", b"P2\n2 1\n255\n300 -1\n")
    w("lie_endless_comment", b"P5\n#" + b"x" * 200)
    w("lie_p6_width_overflow", b"P6\n2147483647 2\n255\n" + bytes(12))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + \
        struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, color_type, depth, rows, interlace=0, idat=None, ihdr_extra=b"",
        bad_crc=False, before_idat=b""):
    sig = b"\x89PNG\r\n\x1a\n"
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace) + ihdr_extra
    raw = b"".join(b"\x00" + r for r in rows)
    data = zlib.compress(raw) if idat is None else idat
    chunks = png_chunk(b"IHDR", ihdr)
    if color_type == 3:
        chunks += png_chunk(b"PLTE", bytes(range(12)))
    chunks += before_idat
    idat_chunk = png_chunk(b"IDAT", data)
    if bad_crc:
        idat_chunk = idat_chunk[:-1] + bytes([idat_chunk[-1] ^ 0xFF])
    return sig + chunks + idat_chunk + png_chunk(b"IEND", b"")


def png_seeds():
    w = lambda name, data: write("png_reader", name, data)
    w("gray8_4x3", png(4, 3, 0, 8, [bytes([10, 20, 30, 40])] * 3))
    w("gray_alpha", png(2, 2, 4, 8, [bytes([1, 255, 2, 128])] * 2))
    w("palette", png(3, 1, 3, 8, [bytes([0, 1, 2])]))
    w("rgb", png(2, 1, 2, 8, [bytes([255, 0, 0, 0, 0, 255])]))
    w("rgba", png(1, 2, 6, 8, [bytes([9, 9, 9, 255])] * 2))
    w("gray16", png(2, 1, 0, 16, [bytes([1, 2, 3, 4])]))
    w("gray1", png(8, 1, 0, 1, [bytes([0xA5])]))
    w("interlaced", png(5, 5, 0, 8, [bytes(range(5))] * 5, interlace=1))
    # Lying headers.
    w("lie_huge_sizes", png(1000000, 1000000, 0, 8, [bytes(4)]))
    w("lie_zero_width", png(0, 4, 0, 8, [b""] * 4))
    w("lie_short_idat", png(64, 64, 0, 8, [bytes(64)] * 2))
    w("lie_bad_crc", png(4, 3, 0, 8, [bytes(4)] * 3, bad_crc=True))
    w("lie_garbage_idat", png(4, 3, 0, 8, [], idat=b"\x78\x9c" + bytes(range(40))))
    w("lie_truncated", png(4, 3, 0, 8, [bytes(4)] * 3)[:45])
    w("lie_bad_depth", png(4, 3, 0, 7, [bytes(4)] * 3))
    # A chunk declaring 2 GiB before the IDAT, in a file of a few hundred bytes.
    w("lie_chunk_2gib", png(4, 3, 0, 8, [bytes(4)] * 3,
                            before_idat=struct.pack(">I", 0x7FFFFFFF) + b"tEXt" + bytes(300)))
    w("palette_trns", png(3, 1, 3, 8, [bytes([0, 1, 2])],
                          before_idat=png_chunk(b"tRNS", bytes([0, 128]))))
    w("lie_palette_index", png(3, 1, 3, 8, [bytes([0, 1, 9])]))
    w("rgba16", png(1, 1, 6, 16, [bytes([1, 2, 3, 4, 5, 6, 0x80, 0])]))


def tiff(width, height, bits=8, photometric=1, samples=1, compression=1, pixels=None,
         strip_offset=None, strip_bytes=None, rows_per_strip=None, extra=(), next_ifd=0):
    pixels = bytes(width * height * samples) if pixels is None else pixels
    entries = [
        (256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits), (259, 3, 1, compression),
        (262, 3, 1, photometric), (273, 4, 1, None), (277, 3, 1, samples),
        (278, 4, 1, height if rows_per_strip is None else rows_per_strip),
        (279, 4, 1, len(pixels) if strip_bytes is None else strip_bytes),
    ] + list(extra)
    entries.sort()
    ifd_size = 2 + 12 * len(entries) + 4
    data_offset = 8 + ifd_size
    out = b"II" + le("HI", 42, 8) + le("H", len(entries))
    for tag, kind, count, value in entries:
        if value is None:
            value = data_offset if strip_offset is None else strip_offset
        if kind == 3:
            out += le("HHIHH", tag, kind, count, value, 0)
        else:
            out += le("HHII", tag, kind, count, value)
    out += le("I", next_ifd)
    return out + pixels


def tiff_seeds():
    w = lambda name, data: write("tiff_reader", name, data)
    w("gray8_4x3", tiff(4, 3, pixels=bytes(range(0, 240, 20))))
    w("rgb_2x2", tiff(2, 2, photometric=2, samples=3, pixels=bytes(range(12)),
                      extra=[(284, 3, 1, 1)]))
    w("white_is_zero", tiff(3, 1, photometric=0, pixels=bytes([0, 128, 255])))
    w("two_strips", tiff(2, 4, rows_per_strip=2))
    # Lying headers.
    w("lie_huge_sizes", tiff(0x7FFFFFFF, 0x7FFFFFFF, pixels=bytes(16), strip_bytes=16))
    w("lie_strip_past_end", tiff(4, 3, strip_offset=1 << 30))
    w("lie_strip_bytes", tiff(4, 3, strip_bytes=0x7FFFFFFF))
    w("lie_bits_16", tiff(4, 3, bits=16))
    w("lie_lzw_garbage", tiff(4, 3, compression=5, pixels=bytes(range(12))))
    w("lie_ifd_loop", tiff(4, 3, next_ifd=8))
    w("lie_zero_rows_per_strip", tiff(4, 3, rows_per_strip=0))
    w("lie_truncated", tiff(4, 3)[:20])
    # 100,000,000 x 1 RGBA declared in a file of a few hundred bytes.
    w("lie_rgba_100m", tiff(100000000, 1, photometric=2, samples=4, pixels=bytes(16),
                            extra=[(338, 3, 1, 2)]))
    # The same in Deflate: its 100-byte strip lies inside the file, too small
    # for the pixels even at Deflate's greatest expansion.
    w("lie_rgba_100m_deflate", tiff(100000000, 1, photometric=2, samples=4, compression=8,
                                    pixels=zlib.compress(bytes(4096)).ljust(100, b"\0"),
                                    extra=[(338, 3, 1, 2)]))
    w("gray1", tiff(8, 1, bits=1, pixels=bytes([0xA5])))


FS, GS, RS, US = b"\x1c", b"\x1d", b"\x1e", b"\x1f"


def tagged(rtype, fields, data=b""):
    """A tagged ANSI/NIST-ITL record with its length field computed."""
    def tag(n):
        return b"%d.%03d:" % (rtype, n)
    body = b"".join(GS + tag(n) + v for n, v in fields)
    if data:
        body += GS + tag(999)
    digits = b"0"
    while True:
        length = len(tag(1)) + len(digits) + len(body) + len(data) + 1
        if b"%d" % length == digits:
            break
        digits = b"%d" % length
    return tag(1) + digits + body + data + FS


def type4(idc, fgp, width, height, gca, data, length=None):
    length = 18 + len(data) if length is None else length
    return (struct.pack(">IBB", length, idc, 1) + bytes([fgp]) + b"\xff" * 5 +
            struct.pack(">BHHB", 0, width, height, gca) + data)


def type14(idc, fgp, width, height, cga, data, bits=8):
    return tagged(14, [(2, b"%02d" % idc), (3, b"1"), (4, b"FUZZ"), (5, b"20240101"),
                       (6, b"%d" % width), (7, b"%d" % height), (8, b"1"), (9, b"500"),
                       (10, b"500"), (11, cga), (12, b"%d" % bits), (13, b"%d" % fgp)], data)


def transaction(records, count=None):
    """records: (type, idc, bytes); the Type-1 content field lists them."""
    cnt = b"1" + US + b"%d" % (len(records) if count is None else count)
    for rtype, idc, _ in records:
        cnt += RS + b"%d" % rtype + US + b"%02d" % idc
    header = tagged(1, [(2, b"0400"), (3, cnt), (4, b"TST"), (5, b"20240101"),
                        (7, b"DAI000000"), (8, b"ORI000000"), (9, b"FUZZ"),
                        (11, b"19.69"), (12, b"19.69")])
    return header + b"".join(r for _, _, r in records)


def an2_seeds():
    w = lambda name, data: write("an2_reader", name, data)
    pixels = bytes(range(0, 240, 20))  # 4 x 3
    gray_png = png(4, 3, 0, 8, [pixels[0:4], pixels[4:8], pixels[8:12]])
    t2 = (2, 0, tagged(2, [(2, b"00"), (3, b"text")]))
    w("type4_raw", transaction([t2, (4, 1, type4(1, 2, 4, 3, 0, pixels))]))
    w("type14_raw", transaction([(14, 1, type14(1, 3, 4, 3, b"NONE", pixels))]))
    w("type14_raw16", transaction([(14, 1, type14(1, 3, 2, 3, b"NONE", pixels, bits=16))]))
    w("type14_png", transaction([(14, 2, type14(2, 7, 4, 3, b"PNG", gray_png))]))
    w("type14_jpeg_garbage", transaction([(14, 2, type14(2, 7, 4, 3, b"JPEGB",
                                                          b"\xff\xd8\xff" + bytes(20)))]))
    w("type14_wsq_garbage", transaction([(14, 2, type14(2, 7, 4, 3, b"WSQ20",
                                                         b"\xff\xa0\xff\xa8" + bytes(20)))]))
    w("mixed", transaction([t2, (9, 1, tagged(9, [(2, b"01"), (3, b"U")])),
                            (4, 2, type4(2, 1, 4, 3, 0, pixels)),
                            (14, 3, type14(3, 6, 4, 3, b"NONE", pixels)),
                            (7, 4, struct.pack(">IB", 9, 4) + FS * 4)]))
    # Lying lengths and counts.
    w("lie_count", transaction([t2, (4, 1, type4(1, 2, 4, 3, 0, pixels))], count=5))
    w("lie_type4_length", transaction([(4, 1, type4(1, 2, 4, 3, 0, pixels, length=1 << 30))]))
    w("lie_type4_short", transaction([(4, 1, type4(1, 2, 4, 3, 0, pixels, length=6))]))
    w("lie_type4_huge_size", transaction([(4, 1, type4(1, 2, 65535, 65535, 0, pixels))]))
    w("lie_type14_huge_size", transaction([(14, 1, type14(1, 3, 999999999, 999999999,
                                                           b"NONE", pixels))]))
    w("lie_type14_bits", transaction([(14, 1, type14(1, 3, 4, 3, b"NONE", pixels, bits=7))]))
    w("lie_type1_length", b"1.001:99999" + GS + b"1.002:0400" + FS)
    w("lie_truncated", transaction([(4, 1, type4(1, 2, 4, 3, 0, pixels))])[:-5])


def image_file_seeds():
    """JPEG and JPEG 2000 through the format detection (Pillow writes them)."""
    w = lambda name, data: write("image_file", name, data)
    try:
        import io
        from PIL import Image
    except ImportError:
        print("Pillow missing: no JPEG / JPEG 2000 seeds written")
        return
    rng = random.Random(7)
    gray = Image.new("L", (19, 11))
    gray.putdata([rng.randrange(256) for _ in range(19 * 11)])
    rgb = Image.merge("RGB", [gray, gray.rotate(180), gray.transpose(Image.FLIP_LEFT_RIGHT)])

    def encoded(image, fmt, **options):
        out = io.BytesIO()
        image.save(out, fmt, **options)
        return out.getvalue()

    w("gray.jpg", encoded(gray, "JPEG", quality=80))
    w("colour.jpg", encoded(rgb, "JPEG", quality=60))
    w("progressive.jpg", encoded(rgb, "JPEG", progressive=True))
    w("gray.jp2", encoded(gray, "JPEG2000", irreversible=False))
    w("colour.jp2", encoded(rgb, "JPEG2000", irreversible=True))
    w("gray.j2k", encoded(gray, "JPEG2000", irreversible=False, no_jp2=True))
    w("rgba.jp2", encoded(rgb.convert("RGBA"), "JPEG2000", irreversible=False))
    # Lying headers: sizes patched in the JPEG frame and the JPEG 2000 size marker.
    jpeg = bytearray(encoded(gray, "JPEG"))
    sof = jpeg.index(b"\xff\xc0")
    jpeg[sof + 5:sof + 9] = struct.pack(">HH", 60000, 60000)
    w("lie_jpeg_huge", bytes(jpeg))
    j2k = bytearray(encoded(gray, "JPEG2000", no_jp2=True))
    j2k[8:16] = struct.pack(">II", 0x7FFFFFFF, 0x7FFFFFFF)
    w("lie_j2k_huge", bytes(j2k))
    tiles = bytearray(encoded(gray, "JPEG2000", no_jp2=True))
    tiles[24:32] = struct.pack(">II", 1, 1)  # one tile per pixel
    w("lie_j2k_tiles", bytes(tiles))
    w("lie_jpeg_truncated", encoded(rgb, "JPEG")[:200])
    w("lie_jp2_box_length", b"\x00\x00\x00\x0cjP  \r\n\x87\n" + b"\xff\xff\xff\xffjp2c")


def wsq_seeds():
    """Headers only; valid files come from the tests' WSQ writer."""
    w = lambda name, data: write("wsq_reader", name, data)
    w("lie_soi_only", b"\xff\xa0")
    w("lie_soi_eoi", b"\xff\xa0\xff\xa1")
    w("lie_frame_huge", b"\xff\xa0\xff\xa2\x00\x11\x00\xff\xff\xff\xff\xff" + bytes(12))
    w("lie_segment_past_end", b"\xff\xa0\xff\xa8\xff\xff" + bytes(8))


def wsq_file(w, h, values, blocks=1, restart=0, comment=True, trailing=b"", coded=True):
    """A valid WSQ file of w x h with every subband coded: the quantized values
    (w * h of them, in coding order) split over `blocks` entropy-coded blocks,
    one fixed 8-bit Huffman code (symbol s is s - 1), a restart marker every
    `restart` symbols. Not `coded`: every bin width 0, no value coded at all."""
    def seg(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body

    out = b"\xff\xa0"
    if comment:
        out += seg(0xA8, b"fuzz seed")
    low = [(0, 9, 852698573), (0, 10, 3774028186), (1, 10, 1106243994),
           (1, 11, 2384946381), (0, 11, 3782845235)]
    high = [(0, 9, 788485632), (1, 10, 4180923187), (1, 11, 4068942234),
            (0, 10, 645388851)]
    out += seg(0xA4, bytes([9, 7]) + b"".join(struct.pack(">BBI", *c) for c in low + high))
    band = struct.pack(">BHBH", 2, 500, 2, 600) if coded else bytes(6)
    out += seg(0xA5, struct.pack(">BH", 2, 44) + band * 64)
    out += seg(0xA2, struct.pack(">BBHHBHBHBH", 0, 255, h, w, 2, 12800, 4, 10000, 2, 0))
    if restart:
        out += seg(0xA7, struct.pack(">H", 1))
    out += seg(0xA6, bytes([0] + [0] * 7 + [254] + [0] * 8) + bytes(range(1, 255)))
    symbols = []
    run = 0
    for v in values + [None]:
        if v == 0:
            run += 1
            continue
        while run:
            k = min(run, 65535)
            symbols.append((k, 0, 0) if k <= 100 else (105, k, 8) if k <= 255 else (106, k, 16))
            run -= k
        if v is None:
            break
        if -73 <= v <= 74:
            symbols.append((180 + v, 0, 0))
        elif abs(v) <= 255:
            symbols.append((101 if v > 0 else 102, abs(v), 8))
        else:
            symbols.append((103 if v > 0 else 104, min(abs(v), 65535), 16))
    per_block = -(-len(symbols) // blocks) if symbols else 1
    for b in range(blocks):
        out += seg(0xA3, b"\x00")
        bits = ""
        data = b""
        for i, (sym, extra, n) in enumerate(symbols[b * per_block:(b + 1) * per_block]):
            if restart and i and i % restart == 0:
                bits += "1" * (-len(bits) % 8)
                data += stuff(bits) + bytes([0xFF, 0xB0 + (i // restart - 1) % 8])
                bits = ""
            bits += format(sym - 1, "08b") + (format(extra, "0%db" % n) if n else "")
        bits += "1" * (-len(bits) % 8)
        out += data + stuff(bits)
    return out + b"\xff\xa1" + trailing


def wsq_lying_frame(fill, side=2048, count=300):
    """A valid file's segments up to its first block header with the frame
    header saying side x side (within the fuzz targets' pixel limit), then
    `count` bytes of `fill` as the block: far too few coefficients (zero
    bytes) or no code at all (FE). Once, the whole plane was allocated and
    filled before the decoding failed."""
    f = bytearray(wsq_file(8, 8, [0] * 64))
    frame = f.find(b"\xff\xa2") + 4
    f[frame + 2:frame + 6] = struct.pack(">HH", side, side)
    f = f[:f.find(b"\xff\xa3") + 5]
    return bytes(f) + bytes([fill]) * count + b"\xff\xa1"


def wsq_flat(side, blocks):
    """A flat side x side frame with no value coded: with its three (empty)
    blocks it is read; with none it holds no image data. Once, a file
    without blocks was measured as a flat picture."""
    f = bytearray(wsq_file(8, 8, [], blocks=3, coded=False))
    frame = f.find(b"\xff\xa2") + 4
    f[frame + 2:frame + 6] = struct.pack(">HH", side, side)
    if not blocks:
        f = f[:f.find(b"\xff\xa3")] + b"\xff\xa1"
    return bytes(f)


def stuff(bits):
    raw = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return raw.replace(b"\xff", b"\xff\x00")


def wsq_valid_seeds():
    """Small valid files: zero runs of every length class, small values and
    8- and 16-bit escapes, several blocks, restart markers, trailing bytes."""
    rng = random.Random(16)
    w = lambda name, data: write("wsq_reader", name, data)
    w("valid_1x1", wsq_file(1, 1, [5]))
    w("valid_zeros_40x30", wsq_file(40, 30, [0] * 1200))
    sparse = [0] * 600
    for i in range(0, 600, 37):
        sparse[i] = rng.choice([1, -1, 70, -73, 200, -255, 300, -4000])
    w("valid_sparse_30x20_3_blocks", wsq_file(30, 20, sparse, blocks=3))
    dense = [rng.randrange(-90, 91) for _ in range(16 * 9)]
    w("valid_dense_16x9_restarts", wsq_file(16, 9, dense, restart=7, comment=False))
    w("valid_trailing_7x5", wsq_file(7, 5, [rng.randrange(-3, 4) for _ in range(35)],
                                     trailing=b"\x00\xff\xa0"))
    w("lie_frame_over_few_zero_runs", wsq_lying_frame(0x00))
    w("lie_frame_over_no_code", wsq_lying_frame(0xFE))
    w("flat_2048_empty_blocks", wsq_flat(2048, True))
    w("lie_flat_2048_no_block", wsq_flat(2048, False))


def flat_seeds():
    """Small files of large flat pictures: a white JPEG 2000 codestream from
    OpenJPEG (through Pillow), once refused by a bound of pixels a byte, and
    a transaction of several flat WSQ records, once measured on one thread."""
    flat = wsq_flat(1024, True)
    write("an2_reader", "type14_wsq_flat_records",
          transaction([(14, i, type14(i, i, 1024, 1024, b"WSQ20", flat)) for i in range(1, 6)]))
    try:
        import io
        from PIL import Image
    except ImportError:
        print("Pillow missing: no flat JPEG 2000 seed written")
        return
    out = io.BytesIO()
    Image.new("L", (2048, 2048), 255).save(out, "JPEG2000", irreversible=False, no_jp2=True)
    write("image_file", "flat_white_2048.j2k", out.getvalue())


if __name__ == "__main__":
    pixel_seeds()
    save_bitmap_seeds()
    bmp_seeds()
    pnm_seeds()
    png_seeds()
    tiff_seeds()
    an2_seeds()
    image_file_seeds()
    wsq_seeds()
    wsq_valid_seeds()
    flat_seeds()
