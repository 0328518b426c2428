"""zorv.to_8_bits: samples of more than 8 bits scaled as the readers scale a
file's, and the uint16 error that points to it."""

import dataclasses

import numpy as np
import pytest

import zorv

# (maxval, sample, 8-bit value): the ends, both sides of each half step.
CASES = [
    (65535, 0, 0), (65535, 128, 0), (65535, 129, 1), (65535, 32767, 127), (65535, 32768, 128),
    (65535, 65535, 255), (4095, 8, 0), (4095, 9, 1), (4095, 2047, 127), (4095, 4095, 255),
    (1023, 2, 0), (1023, 3, 1), (1, 0, 0), (1, 1, 255), (300, 299, 254), (255, 77, 77),
    (100, 50, 128),
]


def test_known_values():
    for maxval, sample, expected in CASES:
        got = zorv.to_8_bits(np.array([[sample]], dtype=np.uint16), maxval)
        assert got.dtype == np.uint8 and int(got[0, 0]) == expected, (maxval, sample)


def test_equals_the_readers_16_bit_png(tmp_path):
    Image = pytest.importorskip("PIL.Image")  # writes the 16-bit file
    samples = (np.arange(300 * 220, dtype=np.uint32) * 977 % 65536).astype(np.uint16)
    samples = samples.reshape(220, 300)
    Image.fromarray(samples, "I;16").save(tmp_path / "deep.png")
    scaled = zorv.to_8_bits(samples, 65535)
    assert np.array_equal(scaled, zorv.read_image(tmp_path / "deep.png"))
    row = zorv.measure_file(tmp_path / "deep.png")[0]
    assert dataclasses.replace(zorv.measure(scaled), file=row.file) == row


def test_shape_kept_for_any_dimensions():
    flat = np.array([0, 4095, 2048], dtype=np.int32)
    assert zorv.to_8_bits(flat, 4095).tolist() == [0, 255, 128]
    cube = np.full((2, 3, 4), 65535, dtype=np.uint16)
    assert zorv.to_8_bits(cube, 65535).shape == (2, 3, 4)
    assert zorv.to_8_bits(np.zeros((0, 5), dtype=np.uint16), 65535).shape == (0, 5)


@pytest.mark.parametrize("array,maxval,error,words", [
    (np.array([[1.5]]), 255, TypeError, "integers"),
    (np.array([[True]]), 1, TypeError, "integers"),
    (np.array([[5]]), 0, ValueError, "1 to 65535"),
    (np.array([[5]]), 65536, ValueError, "1 to 65535"),
    (np.array([[5]]), 2.0, TypeError, "maxval must be an int"),
    (np.array([[4096]]), 4095, ValueError, "sample 4096 outside 0..4095"),
    (np.array([[-1]]), 4095, ValueError, "sample -1 outside"),
])
def test_refused(array, maxval, error, words):
    with pytest.raises(error, match=words):
        zorv.to_8_bits(array, maxval)


def test_uint16_image_error_names_to_8_bits():
    with pytest.raises(TypeError, match=r"zorv\.to_8_bits\(a, maxval\)") as raised:
        zorv.measure(np.zeros((8, 8), dtype=np.uint16))
    assert "clip" not in str(raised.value)
