#!/usr/bin/env python3
"""Screenshots of KARUN's editor and their comparison, with nothing beyond Python and libX11.

  editor-shot.py capture WINDOW OUT.ppm
      the window's pixels as the X server shows them (the window must be unobscured);
  editor-shot.py compare REFERENCE.ppm REFERENCE_LEFT REFERENCE_TOP SHOT.ppm OUT_DIR
      finds the editor (the design-size panel at REFERENCE_LEFT, REFERENCE_TOP in REFERENCE) in SHOT,
      wherever the window frame puts it, and compares the two panels tile by tile. Writes both crops,
      a difference picture and SHOT's whole window into OUT_DIR as PNG, prints the figures, and exits 1
      when a tile or the whole panel differs more than the tolerance below.
"""
import ctypes
import struct
import sys
import zlib

DESIGN_WIDTH, DESIGN_HEIGHT = 1344, 714

# A pixel differs when a channel is more than this far off (of 255). JUCE's software renderer draws
# the same pictures and embedded fonts on both platforms, pixel for pixel alike under Wine; the
# tolerance is for anti-aliased edges that a font or renderer update may move by a fraction of a
# pixel, not for a missing or wrongly drawn part.
PIXEL_TOLERANCE = 48
# The panel is compared in tiles of about a knob's size (8 x 6 of them): a missing display, scope or
# row of controls fills its tile with differing pixels even though it is small against the panel.
TILES_X, TILES_Y = 8, 6
MAX_TILE_DIFFERING = 0.06
MAX_PANEL_DIFFERING = 0.02


def capture(window, out):
    x11 = ctypes.CDLL("libX11.so.6")

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    class XWindowAttributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("rest", ctypes.c_byte * 256)]

    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("editor-shot: no display")
    attributes = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        sys.exit("editor-shot: no window %#x" % window)
    width, height = attributes.width, attributes.height
    all_planes, z_pixmap = 0xFFFFFFFF, 2
    image = x11.XGetImage(display, window, 0, 0, width, height, all_planes, z_pixmap)
    if not image:
        sys.exit("editor-shot: cannot read the window")
    info = image.contents
    if info.bits_per_pixel != 32 or info.byte_order != 0:
        sys.exit("editor-shot: expected a 24-bit screen (32 bits per pixel, LSB first)")
    raw = ctypes.string_at(info.data, info.bytes_per_line * height)
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = raw[y * info.bytes_per_line:y * info.bytes_per_line + width * 4]
        line = bytearray(width * 3)
        line[0::3], line[1::3], line[2::3] = row[2::4], row[1::4], row[0::4]
        rgb[y * width * 3:(y + 1) * width * 3] = line
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("editor-shot: %s is not an 8-bit PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + width * height * 3]


def crop(image, left, top, width, height):
    full_width, _, pixels = image
    rows = [pixels[((top + y) * full_width + left) * 3:((top + y) * full_width + left + width) * 3]
            for y in range(height)]
    return b"".join(rows)


def write_png(path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        f.write(chunk(b"IEND", b""))


def locate(panel, shot):
    """The top-left corner in shot where panel (design size, RGB) fits best."""
    width, height, pixels = shot
    if width < DESIGN_WIDTH or height < DESIGN_HEIGHT:
        return None
    # Points on a fixed lattice across the panel: enough to tell the right place from one pixel off,
    # few enough to try every place a window frame can put the panel.
    points = [(x, y) for y in range(3, DESIGN_HEIGHT, 23) for x in range(5, DESIGN_WIDTH, 37)]
    reference = [panel[(y * DESIGN_WIDTH + x) * 3 + 1] for x, y in points]
    best = None
    for top in range(height - DESIGN_HEIGHT + 1):
        for left in range(width - DESIGN_WIDTH + 1):
            base = (top * width + left) * 3 + 1
            cost = 0
            for (x, y), expected in zip(points, reference):
                cost += abs(pixels[base + (y * width + x) * 3] - expected)
                if best is not None and cost >= best[0]:
                    break
            if best is None or cost < best[0]:
                best = (cost, left, top)
    return best[1], best[2]


def compare(reference_path, reference_left, reference_top, shot_path, out_dir):
    reference = read_ppm(reference_path)
    shot = read_ppm(shot_path)
    expected = crop(reference, reference_left, reference_top, DESIGN_WIDTH, DESIGN_HEIGHT)
    place = locate(expected, shot)
    if place is None:
        print("editor-shot: the window (%d x %d) is smaller than the editor" % shot[:2])
        return 1
    actual = crop(shot, place[0], place[1], DESIGN_WIDTH, DESIGN_HEIGHT)

    differing_mask = bytearray(DESIGN_WIDTH * DESIGN_HEIGHT)
    tile_w, tile_h = DESIGN_WIDTH // TILES_X, DESIGN_HEIGHT // TILES_Y
    tiles = [[0] * TILES_X for _ in range(TILES_Y)]
    total_abs = 0
    differing = 0
    for y in range(DESIGN_HEIGHT):
        row = y * DESIGN_WIDTH * 3
        tile_row = tiles[min(y // tile_h, TILES_Y - 1)]
        for x in range(DESIGN_WIDTH):
            i = row + x * 3
            d = max(abs(expected[i] - actual[i]), abs(expected[i + 1] - actual[i + 1]),
                    abs(expected[i + 2] - actual[i + 2]))
            total_abs += d
            if d > PIXEL_TOLERANCE:
                differing += 1
                differing_mask[y * DESIGN_WIDTH + x] = 1
                tile_row[min(x // tile_w, TILES_X - 1)] += 1

    # The difference picture: the reference dimmed, differing pixels in red.
    picture = bytearray(expected)
    for p in range(DESIGN_WIDTH * DESIGN_HEIGHT):
        if differing_mask[p]:
            picture[p * 3:p * 3 + 3] = b"\xff\x20\x20"
        else:
            picture[p * 3:p * 3 + 3] = bytes(v // 3 for v in expected[p * 3:p * 3 + 3])
    write_png(out_dir + "/reference.png", DESIGN_WIDTH, DESIGN_HEIGHT, expected)
    write_png(out_dir + "/shot.png", DESIGN_WIDTH, DESIGN_HEIGHT, actual)
    write_png(out_dir + "/difference.png", DESIGN_WIDTH, DESIGN_HEIGHT, bytes(picture))
    write_png(out_dir + "/shot-window.png", shot[0], shot[1], shot[2])

    pixels = DESIGN_WIDTH * DESIGN_HEIGHT
    tile_pixels = tile_w * tile_h
    worst = max((count / tile_pixels, tx, ty) for ty, row in enumerate(tiles) for tx, count in enumerate(row))
    print("editor-shot: editor at %d,%d in the window; mean difference %.2f of 255; %.3f%% of pixels off by more "
          "than %d; worst tile (column %d, row %d of %d x %d) %.2f%%"
          % (place[0], place[1], total_abs / pixels, 100.0 * differing / pixels, PIXEL_TOLERANCE,
             worst[1] + 1, worst[2] + 1, TILES_X, TILES_Y, 100.0 * worst[0]))
    failed = False
    if differing / pixels > MAX_PANEL_DIFFERING:
        print("editor-shot: more than %.1f%% of the panel differs" % (100.0 * MAX_PANEL_DIFFERING))
        failed = True
    for ty, row in enumerate(tiles):
        for tx, count in enumerate(row):
            if count / tile_pixels > MAX_TILE_DIFFERING:
                print("editor-shot: tile column %d, row %d (panel %d,%d %dx%d): %.2f%% differs, at most %.0f%% allowed"
                      % (tx + 1, ty + 1, tx * tile_w, ty * tile_h, tile_w, tile_h, 100.0 * count / tile_pixels,
                         100.0 * MAX_TILE_DIFFERING))
                failed = True
    return 1 if failed else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "capture":
        capture(int(sys.argv[2], 0), sys.argv[3])
        return 0
    if len(sys.argv) == 7 and sys.argv[1] == "compare":
        return compare(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
