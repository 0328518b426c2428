#!/usr/bin/env python3
"""Writes the small generated seed corpora under fuzz/corpus/<target>/.

Run from anywhere; it replaces the files it writes and leaves others alone.
"""
import os
import random
import struct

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


if __name__ == "__main__":
    pixel_seeds()
