#!/usr/bin/env python3
"""Writes the game's placeholder data into Resources/: sprite sheets (PNG + frame list), bitmap
fonts, silent sounds, particle files, shader sources and the 50 stage files.

Python 3 standard library only. Run from anywhere:  python3 tools/data/generate.py
The TrueType fonts are copied by tools/data/fonts.sh (they come from a Debian package).
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import manifest  # noqa: E402
import stages  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Resources")
SCALE = 2  # content scale: pixels per point
MAX_SHEET_WIDTH = 2048
PAD = 2

# --- a tiny 3 x 5 pixel font for labels and the bitmap fonts ---------------------------------
GLYPHS = {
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


def glyph(ch):
    return GLYPHS.get(ch) or GLYPHS.get(ch.upper()) or GLYPHS["?"]


# --- PNG writing --------------------------------------------------------------------------------
def write_png(path, width, height, rgba):
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
           + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = bytearray(width * height * 4)

    def hline(self, x0, x1, y, colour):
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(0, x0), min(self.w, x1)
        if x1 > x0:
            i = (y * self.w + x0) * 4
            self.px[i:i + (x1 - x0) * 4] = bytes(colour) * (x1 - x0)

    def rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            self.hline(x, x + w, yy, colour)

    def ellipse(self, x, y, w, h, colour, inset=0):
        cx, cy = x + w / 2.0, y + h / 2.0
        rx, ry = w / 2.0 - inset, h / 2.0 - inset
        if rx <= 0 or ry <= 0:
            return
        for yy in range(y + inset, y + h - inset):
            dy = (yy + 0.5 - cy) / ry
            if abs(dy) > 1.0:
                continue
            half = rx * (1.0 - dy * dy) ** 0.5
            self.hline(int(round(cx - half)), int(round(cx + half)), yy, colour)

    def text(self, x, y, s, scale, colour):
        for n, ch in enumerate(s):
            bits = glyph(ch)
            for gy in range(5):
                for gx in range(3):
                    if bits[gy * 3 + gx] == "1":
                        self.rect(x + (n * 4 + gx) * scale, y + gy * scale, scale, scale, colour)


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour[:3]) + (max(colour[3], 200),)


def role_style(role):
    name, _, group = role.partition(":")
    fill, shape = manifest.ROLES[name]
    if group:
        fill = manifest.GROUP_TINTS[int(group) - 1] + (255,)
    return fill, shape


PREFIXES = ("main_", "select_", "title_", "ending_", "chanse_", "opening_", "loading_", "help_", "enemy_",
            "result_", "tutorial_")


def label_for(name):
    base = name[:-4] if name.endswith(".png") else name
    stripped = True
    while stripped:
        stripped = False
        for prefix in PREFIXES:
            if base.startswith(prefix) and len(base) > len(prefix) + 2:
                base, stripped = base[len(prefix):], True
    return base.replace("_", " ")


def wrap(label, per_line):
    lines, line = [], ""
    for word in label.split(" "):
        while len(word) > per_line:
            if line:
                lines.append(line)
                line = ""
            lines.append(word[:per_line])
            word = word[per_line:]
        if not line:
            line = word
        elif len(line) + 1 + len(word) <= per_line:
            line += " " + word
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def draw_frame(canvas, x, y, w, h, name, role):
    fill, shape = role_style(role)
    border = shade(fill, 0.55)
    if shape == "ellipse":
        canvas.ellipse(x, y, w, h, border)
        canvas.ellipse(x, y, w, h, fill, inset=max(1, min(w, h) // 12))
    else:
        canvas.rect(x, y, w, h, border)
        b = max(2, min(w, h) // 20)
        canvas.rect(x + b, y + b, w - 2 * b, h - 2 * b, fill)
    lum = 0.3 * fill[0] + 0.59 * fill[1] + 0.11 * fill[2]
    ink = (20, 20, 20, 255) if lum > 140 or fill[3] < 160 else (250, 250, 250, 255)
    # The label: the frame's name, wrapped to the frame, as large as fits.
    label = label_for(name)
    for scale in (4, 3, 2, 1):
        per_line = max(1, (w - 4) // (4 * scale))
        lines = wrap(label, per_line)
        if len(lines) * 6 * scale <= h - 4:
            top = y + (h - len(lines) * 6 * scale) // 2 + scale // 2
            for n, line in enumerate(lines):
                left = x + (w - len(line) * 4 * scale + scale) // 2
                canvas.text(left, top + n * 6 * scale, line, scale, ink)
            return


# --- sprite sheets ------------------------------------------------------------------------------
def pack(sizes):
    """Shelf packing, tallest first. Returns placements and the sheet size in pixels."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0]))
    widest = max(w for w, _ in sizes)
    sheet_w = 64
    while sheet_w < min(MAX_SHEET_WIDTH, max(widest + 2 * PAD, int((sum(w * h for w, h in sizes)) ** 0.5))):
        sheet_w *= 2
    sheet_w = max(sheet_w, widest + 2 * PAD)
    place = [None] * len(sizes)
    x, y, shelf = PAD, PAD, 0
    for i in order:
        w, h = sizes[i]
        if x + w + PAD > sheet_w:
            x, y, shelf = PAD, y + shelf + PAD, 0
        place[i] = (x, y)
        x += w + PAD
        shelf = max(shelf, h)
    return place, (sheet_w, y + shelf + PAD)


def plist_header():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n')


def write_sheet(base, entries):
    names = [e[0] for e in entries]
    assert len(set(names)) == len(names), base
    sizes = [(w * SCALE, h * SCALE) for _, w, h, _ in entries]
    place, (sw, sh) = pack(sizes)
    canvas = Canvas(sw, sh)
    out = [plist_header(), "<dict>\n    <key>frames</key>\n    <dict>\n"]
    for (name, _, _, role), (w, h), (x, y) in zip(entries, sizes, place):
        draw_frame(canvas, x, y, w, h, name, role)
        out.append(
            "        <key>%s</key>\n        <dict>\n"
            "            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n"
            "            <key>offset</key>\n            <string>{0,0}</string>\n"
            "            <key>rotated</key>\n            <false/>\n"
            "            <key>sourceColorRect</key>\n            <string>{{0,0},{%d,%d}}</string>\n"
            "            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n"
            "        </dict>\n" % (name, x, y, w, h, w, h, w, h))
    leaf = os.path.basename(base)
    out.append("    </dict>\n    <key>metadata</key>\n    <dict>\n"
               "        <key>format</key>\n        <integer>2</integer>\n"
               "        <key>realTextureFileName</key>\n        <string>%s.png</string>\n"
               "        <key>size</key>\n        <string>{%d,%d}</string>\n"
               "        <key>textureFileName</key>\n        <string>%s.png</string>\n"
               "    </dict>\n</dict>\n</plist>\n" % (leaf, sw, sh, leaf))
    path = os.path.join(RES, "images", base)
    write_png(path + ".png", sw, sh, canvas.px)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".plist", "w", encoding="utf-8") as f:
        f.write("".join(out))


# --- bitmap fonts -------------------------------------------------------------------------------
# name -> (pixel scale of the 3 x 5 glyphs, colour)
BITMAP_FONTS = {
    "time_font_white": (6, (255, 255, 255, 255)),
    "main_select_frame_item_font_wm-export": (4, (255, 255, 255, 255)),
    "main_result_font_diamond_wm-export": (6, (120, 230, 255, 255)),
    "main_result_font_plus_wm-export": (6, (255, 220, 80, 255)),
    "main_font_score": (8, (255, 255, 255, 255)),
}


def write_bitmap_font(name, scale, colour):
    chars = [chr(c) for c in range(32, 127)]
    gw, gh = 3 * scale, 5 * scale
    cell_w, cell_h = gw + 2 * PAD, gh + 2 * PAD
    cols = 16
    rows = (len(chars) + cols - 1) // cols
    pw, ph = 64, 64
    while pw < cols * cell_w:
        pw *= 2
    while ph < rows * cell_h:
        ph *= 2
    canvas = Canvas(pw, ph)
    line_height, base = 7 * scale, 6 * scale
    lines = ['info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
             'padding=0,0,0,0 spacing=%d,%d' % (name, line_height, PAD, PAD),
             "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_height, base, pw, ph),
             'page id=0 file="%s.png"' % name,
             "chars count=%d" % len(chars)]
    for n, ch in enumerate(chars):
        x, y = (n % cols) * cell_w + PAD, (n // cols) * cell_h + PAD
        canvas.text(x, y, ch, scale, colour)
        lines.append("char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=0     yoffset=%-5d "
                     "xadvance=%-5d page=0  chnl=15" % (ord(ch), x, y, gw, gh, scale, 4 * scale))
    path = os.path.join(RES, "fonts", name)
    write_png(path + ".png", pw, ph, canvas.px)
    with open(path + ".fnt", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# --- sounds -------------------------------------------------------------------------------------
MUSIC = ["BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"]
EFFECTS = ["SE_Enter.mp3", "SE_Jump.mp3", "SE_Coin.mp3", "SE_clear.mp3", "SE_countup.mp3",
           "SE_ITEMef.mp3", "SE_ITEMget.mp3", "SE_Move_1.mp3", "SE_sc_chance.mp3", "SE_Shot.mp3",
           "SE_smash_charge.mp3", "SE_smash.mp3", "SE_Boss.mp3", "SE_Bound.mp3", "SE_Cheer.mp3",
           "SE_Fall.mp3", "SE_Flame_Loop.mp3", "SE_Hit.mp3", "SE_Lose3.mp3", "SE_win2.mp3"]


def silent_mp3(frames):
    # MPEG-1 Layer III, 32 kbit/s, 44.1 kHz, mono: 104-byte frames whose zeroed side information
    # decodes to silence (about 26 ms each).
    header = bytes([0xFF, 0xFB, 0x10, 0xC0])
    return (header + bytes(100)) * frames


def write_sounds():
    folder = os.path.join(RES, "sounds")
    os.makedirs(folder, exist_ok=True)
    for name in MUSIC + EFFECTS:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(silent_mp3(40 if name in MUSIC else 8))


# --- particles and shaders ----------------------------------------------------------------------
PARTICLES = {
    # name -> (texture, emission rate, gravity y, start colour)
    "particle_rain": ("particle_drop.png", 60, -400, (0.6, 0.7, 1.0, 0.8)),
    "ending_particle": ("particle_drop.png", 40, -120, (1.0, 0.9, 0.4, 1.0)),
}


def write_particles():
    folder = os.path.join(RES, "particle")
    canvas = Canvas(8, 16)
    canvas.ellipse(0, 0, 8, 16, (255, 255, 255, 255))
    write_png(os.path.join(folder, "particle_drop.png"), 8, 16, canvas.px)
    for name, (texture, rate, gravity, colour) in PARTICLES.items():
        values = [
            ("angle", 270.0), ("angleVariance", 10.0), ("blendFuncDestination", 771),
            ("blendFuncSource", 770), ("duration", -1.0), ("emitterType", 0),
            ("finishColorAlpha", 0.0), ("finishColorBlue", colour[2]), ("finishColorGreen", colour[1]),
            ("finishColorRed", colour[0]), ("finishParticleSize", 8.0), ("gravityx", 0.0),
            ("gravityy", float(gravity)), ("maxParticles", rate * 3), ("particleLifespan", 3.0),
            ("particleLifespanVariance", 0.5), ("sourcePositionVariancex", 320.0),
            ("sourcePositionVariancey", 0.0), ("sourcePositionx", 0.0), ("sourcePositiony", 0.0),
            ("speed", 100.0), ("speedVariance", 30.0), ("startColorAlpha", colour[3]),
            ("startColorBlue", colour[2]), ("startColorGreen", colour[1]), ("startColorRed", colour[0]),
            ("startParticleSize", 12.0), ("startParticleSizeVariance", 4.0),
            ("textureFileName", texture),
        ]
        out = [plist_header(), "<dict>\n"]
        for key, value in values:
            out.append("    <key>%s</key>\n" % key)
            if isinstance(value, str):
                out.append("    <string>%s</string>\n" % value)
            elif isinstance(value, int):
                out.append("    <integer>%d</integer>\n" % value)
            else:
                out.append("    <real>%g</real>\n" % value)
        out.append("</dict>\n</plist>\n")
        with open(os.path.join(folder, name + ".plist"), "w", encoding="utf-8") as f:
            f.write("".join(out))


SHADERS = {
    "gray.vsh": ("attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
                 "varying vec2 v_texCoord;\nvarying vec4 v_fragmentColor;\n"
                 "uniform mat4 u_MVPMatrix;\n"
                 "void main() {\n    gl_Position = u_MVPMatrix * a_position;\n"
                 "    v_texCoord = a_texCoord;\n    v_fragmentColor = a_color;\n}\n"),
    "gray.fsh": ("varying vec2 v_texCoord;\nvarying vec4 v_fragmentColor;\nuniform sampler2D u_texture;\n"
                 "void main() {\n    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;\n"
                 "    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
                 "    gl_FragColor = vec4(g, g, g, c.a);\n}\n"),
}


def write_shaders():
    folder = os.path.join(RES, "data")
    os.makedirs(folder, exist_ok=True)
    for name, text in SHADERS.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)


def main():
    for base, entries in manifest.SHEETS.items():
        write_sheet(base, entries)
    for name, (scale, colour) in BITMAP_FONTS.items():
        write_bitmap_font(name, scale, colour)
    write_sounds()
    write_particles()
    write_shaders()
    stages.write_all(RES)
    print("wrote %d sheets, %d bitmap fonts, %d sounds, 50 stages into %s"
          % (len(manifest.SHEETS), len(BITMAP_FONTS), len(MUSIC) + len(EFFECTS), RES))


if __name__ == "__main__":
    main()
