"""Glyphs of the bitmap fonts. Digits and the signs scores use (+ - x / : . , %) are drawn as
smooth strokes; every other printable ASCII character comes from a 3 x 5 pixel design. Each glyph
fills its box (3 x 5 cells) with a dark outline inside the box, so it reads on any backdrop.
"""
from PIL import Image, ImageDraw, ImageFilter

SUPER = 8

PIXEL = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
    "8": "111101111101111", "9": "111101111001111",
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111",
    "_": "000000000000111", "-": "000000111000000", "+": "000010111010000", ".": "000000000000010",
    ",": "000000000010100", ":": "000010000010000", "/": "001001010100100", "!": "010010010000010",
    "?": "111001010000010", "%": "101001010100101", "x": "000101010101000", " ": "000000000000000",
    "(": "010100100100010", ")": "010001001001010", "#": "101111101111101", "=": "000111000111000",
    "'": "010010000000000", '"': "101101000000000", "*": "000101010101000", "<": "001010100010001",
    ">": "100010001010100", "[": "110100100100110", "]": "011001001001011", "&": "010101010101011",
    "@": "111101111100011", "$": "011110010011110", ";": "000010000010100", "^": "010101000000000",
    "|": "010010010010010", "~": "000011110000000", "`": "100010000000000", "{": "011010100010011",
    "}": "110010001010110", "\\": "100100010001001",
}


def _bezier(p0, p1, p2, p3, n=24):
    out = []
    for i in range(n + 1):
        t = i / n
        a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3
        out.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return out


# Strokes in a unit box (x right, y down): ("l", points) polylines, ("a", box, start, end) arcs in
# degrees clockwise from 3 o'clock, ("e", box) ellipses, ("d", centre) dots.
STROKES = {
    "0": [("e", (0, 0, 1, 1))],
    "1": [("l", [(0.15, 0.22), (0.55, 0.0), (0.55, 1.0)]), ("l", [(0.15, 1.0), (0.95, 1.0)])],
    "2": [("a", (0.0, 0.0, 1.0, 0.56), 190, 15), ("l", [(0.97, 0.35), (0.0, 1.0), (1.0, 1.0)])],
    "3": [("a", (0.03, 0.0, 0.97, 0.5), 195, 90), ("a", (0.0, 0.46, 1.0, 1.0), 270, 165)],
    "4": [("l", [(0.72, 1.0), (0.72, 0.0), (0.0, 0.68), (1.0, 0.68)])],
    "5": [("l", [(0.95, 0.0), (0.1, 0.0), (0.05, 0.46)]), ("a", (0.0, 0.36, 1.0, 1.0), 222, 150)],
    "6": [("l", _bezier((0.92, 0.06), (0.45, -0.06), (0.0, 0.15), (0.0, 0.7))), ("e", (0.0, 0.4, 1.0, 1.0))],
    "7": [("l", [(0.0, 0.0), (1.0, 0.0), (0.35, 1.0)])],
    "8": [("e", (0.08, 0.0, 0.92, 0.46)), ("e", (0.0, 0.42, 1.0, 1.0))],
    "9": [("e", (0.0, 0.0, 1.0, 0.6)), ("l", _bezier((1.0, 0.3), (1.0, 0.85), (0.55, 1.06), (0.08, 0.94)))],
    "+": [("l", [(0.5, 0.22), (0.5, 0.82)]), ("l", [(0.05, 0.52), (0.95, 0.52)])],
    "-": [("l", [(0.08, 0.52), (0.92, 0.52)])],
    "x": [("l", [(0.08, 0.32), (0.92, 0.92)]), ("l", [(0.08, 0.92), (0.92, 0.32)])],
    "/": [("l", [(0.92, 0.0), (0.08, 1.0)])],
    ":": [("d", (0.5, 0.32)), ("d", (0.5, 0.85))],
    ".": [("d", (0.5, 0.94))],
    ",": [("l", [(0.6, 0.86), (0.4, 1.05)])],
    "%": [("e", (0.0, 0.0, 0.42, 0.3)), ("e", (0.58, 0.7, 1.0, 1.0)), ("l", [(0.95, 0.05), (0.05, 0.95)])],
}


def _outline_colour(colour):
    return (max(0, int(colour[0] * 0.18)), max(0, int(colour[1] * 0.18)), max(0, int(colour[2] * 0.25)), 255)


def glyph_image(ch, w, h, colour):
    """The glyph for ch in a w x h box, in colour with a dark outline."""
    s = SUPER
    o = max(1, round(w / 10))              # outline, pixels: thick enough to read at small sizes
    mask = Image.new("L", (w * s, h * s), 0)
    d = ImageDraw.Draw(mask)
    if ch in STROKES:
        sw = max(2.4, w * 0.27)            # stroke width, pixels
        inset = o + sw / 2
        bx0, by0, bx1, by1 = inset, inset, w - inset, h - inset

        def pt(p):
            return ((bx0 + p[0] * (bx1 - bx0)) * s, (by0 + p[1] * (by1 - by0)) * s)

        width = int(sw * s)
        for stroke in STROKES[ch]:
            kind = stroke[0]
            if kind == "l":
                pts = [pt(p) for p in stroke[1]]
                d.line(pts, fill=255, width=width, joint="curve")
                for p in (pts[0], pts[-1]):
                    d.ellipse([p[0] - width / 2, p[1] - width / 2, p[0] + width / 2, p[1] + width / 2], fill=255)
            elif kind in ("a", "e"):
                x0, y0 = pt(stroke[1][:2])
                x1, y1 = pt(stroke[1][2:])
                box = [x0 - width / 2, y0 - width / 2, x1 + width / 2, y1 + width / 2]
                if kind == "e":
                    d.ellipse(box, outline=255, width=width)
                else:
                    d.arc(box, stroke[2], stroke[3], fill=255, width=width)
                    # round the arc's ends
                    import math
                    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
                    rx, ry = (x1 - x0) / 2, (y1 - y0) / 2
                    for a in (stroke[2], stroke[3]):
                        px, py = cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a))
                        d.ellipse([px - width / 2, py - width / 2, px + width / 2, py + width / 2], fill=255)
            elif kind == "d":
                cx, cy = pt(stroke[1])
                r = width * 0.62
                d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=255)
    else:
        bits = PIXEL.get(ch) or PIXEL.get(ch.upper()) or PIXEL["?"]
        cw, chh = (w - 2 * o) / 3.0, (h - 2 * o) / 5.0
        r = min(cw, chh) * 0.12 * s
        for gy in range(5):
            for gx in range(3):
                if bits[gy * 3 + gx] == "1":
                    x0, y0 = (o + gx * cw) * s, (o + gy * chh) * s
                    d.rounded_rectangle([x0 - s * 0.3, y0 - s * 0.3, x0 + (cw + 0.3) * s, y0 + (chh + 0.3) * s], radius=r, fill=255)
    fill = mask.resize((w, h), Image.BOX)
    ring = fill.point(lambda v: 255 if v > 40 else 0).filter(ImageFilter.MaxFilter(2 * o + 1))
    ring = ring.filter(ImageFilter.BoxBlur(0.6))
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(Image.new("RGBA", (w, h), _outline_colour(colour)), (0, 0), ring)
    out.paste(Image.new("RGBA", (w, h), tuple(colour[:3]) + (255,)), (0, 0), fill)
    return out
