"""Holds a picture of the number to a committed reference picture within the tolerance tests/reference/README.md
states, for another renderer's anti-aliased edges: reference_picture.py PICTURE.ppm REFERENCE.ppm. Prints what
differs and exits 1, or exits 0. A pixel's ink is how far its green lies from the fill's toward the number's;
the two may differ by more than a quarter in at most 2% of the reference's inked pixels, and the total ink by at
most 3%."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from designed_picture import FILL, NUMBER, read_ppm  # noqa: E402


def ink(pixels, index):
    return min(max(FILL[1] - pixels[index * 3 + 1], 0), FILL[1] - NUMBER[1])


def fault(path, reference_path):
    width, height, pixels = read_ppm(path)
    reference_width, reference_height, reference = read_ppm(reference_path)
    if (width, height) != (reference_width, reference_height):
        return f"the picture is {width} x {height}, the reference {reference_width} x {reference_height}"
    inked = apart = total = reference_total = 0
    for index in range(width * height):
        shown, expected = ink(pixels, index), ink(reference, index)
        inked += expected > 0
        apart += abs(shown - expected) > (FILL[1] - NUMBER[1]) // 4
        total += shown
        reference_total += expected
    if apart * 50 > inked:
        return f"{apart} pixels differ by more than a quarter of the ink, of {inked} inked in the reference"
    if abs(total - reference_total) * 100 > 3 * reference_total:
        return f"the ink adds up to {total}, the reference's to {reference_total}"
    return None


if __name__ == "__main__":
    problem = fault(sys.argv[1], sys.argv[2])
    if problem:
        print(problem)
        sys.exit(1)
