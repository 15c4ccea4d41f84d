"""Checks a picture of the number against the design, written out here rather than read from the program:
designed_picture.py PICTURE.ppm TEXT|- [PIXEL-RATIO]. Prints what differs and exits 1, or exits 0. The checks
are those of the core's tests (tests/support/Pictures.h): the size, the fill and the navy and nothing but their
blends, the ink inside the cells (centred by Arial bold's advances, their top NumberTop down, an ascent and a
descent high), standing on the baseline a figure's height tall, within two pixels per designed pixel."""
import math
import sys

WIDTH, HEIGHT = 385, 89  # the picture area at 96 pixels per inch
FILL, NUMBER = (48, 128, 255), (0, 0, 128)
NUMBER_TOP, EM = 8, 64  # 48 points at 96 pixels per inch
# Arial bold in units of its 2048-unit em, the same in its metric twins.
UNITS, ASCENT, DESCENT, FIGURE_HEIGHT = 2048, 1854, 434, 1466
ADVANCES = {**{digit: 1139 for digit in "0123456789"}, "A": 1479, "B": 1479, "C": 1479, "D": 1479, "E": 1366, "F": 1251}


def scaled(length, ratio):
    return math.floor(length * ratio + 0.5)


def read_ppm(path):
    data = open(path, "rb").read()
    fields, position = [], 0
    while len(fields) < 4:  # magic, width, height, maximum, each after whitespace or comments
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path} is no 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + width * height * 3]


def fault(path, text, ratio):
    width, height, pixels = read_ppm(path)
    if (width, height) != (scaled(WIDTH, ratio), scaled(HEIGHT, ratio)):
        return f"the picture is {width} x {height}, not {scaled(WIDTH, ratio)} x {scaled(HEIGHT, ratio)}"
    em = scaled(EM, ratio)
    arial = lambda units: math.floor(units * em / UNITS + 0.5)
    text_width = sum(arial(ADVANCES[character]) for character in text)
    cell_left = (width - text_width) // 2
    cell_top = scaled(NUMBER_TOP, ratio)
    baseline = cell_top + arial(ASCENT)
    cell_bottom = baseline + arial(DESCENT)
    outline = math.ceil(2 * ratio)
    ink = [width, height, 0, 0]
    solid = False
    for y in range(height):
        for x in range(width):
            colour = tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
            if colour == FILL:
                continue
            if not (cell_left <= x < cell_left + text_width and cell_top <= y < cell_bottom):
                return f"{colour} at {x},{y}, outside the cells (the fill is {FILL})"
            coverage = (FILL[1] - colour[1]) / (FILL[1] - NUMBER[1])
            if any(abs(colour[c] - (FILL[c] + (NUMBER[c] - FILL[c]) * coverage)) > 2 for c in (0, 2)):
                return f"{colour} at {x},{y} is no blend of the fill {FILL} and the number {NUMBER}"
            solid = solid or colour == NUMBER
            ink = [min(ink[0], x), min(ink[1], y), max(ink[2], x + 1), max(ink[3], y + 1)]
    if not text:
        return None
    if not solid:
        return f"no pixel has the number's colour {NUMBER}"
    figure_top = baseline - arial(FIGURE_HEIGHT)
    if abs(ink[1] - figure_top) > outline or abs(ink[3] - baseline) > outline:
        return f"the ink runs from row {ink[1]} to {ink[3]}, not from about {figure_top} to the baseline {baseline}"
    if abs(ink[0] - (width - ink[2])) > 3 * outline // 2:
        return f"the ink has margins of {ink[0]} on the left and {width - ink[2]} on the right"
    return None


if __name__ == "__main__":
    problem = fault(sys.argv[1], "" if sys.argv[2] == "-" else sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1.0)
    if problem:
        print(problem)
        sys.exit(1)
