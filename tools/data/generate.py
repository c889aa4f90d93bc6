#!/usr/bin/env python3
"""Writes the game's placeholder data into Resources/: sprite sheets (PNG + frame list), bitmap
fonts, sounds, particle files, shader sources and the 50 stage files.

Needs Pillow and the LAME encoder (Debian: apt install python3-pil lame) and the TrueType fonts
already in Resources/fonts (tools/data/fonts.sh). Run from anywhere:
    /usr/bin/python3 tools/data/generate.py                 # everything
    /usr/bin/python3 tools/data/generate.py sheets fonts    # only some parts
Parts: sheets, fonts, sounds, particles, shaders, stages.
"""
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
try:
    from PIL import Image, PngImagePlugin
except ImportError:
    sys.exit("generate.py needs Pillow: apt install python3-pil, then run it with /usr/bin/python3")
import manifest  # noqa: E402
import stages  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Resources")
SCALE = 2  # content scale: pixels per point
MAX_SHEET_WIDTH = 2048
PAD = 2


# The engine's mark of a picture whose colours are already multiplied by their alpha, as textures
# keep them, so that it loads them as they are: a private chunk that an editor changing the pixels
# drops (its name's last letter is upper case: not safe to copy).
PREMULTIPLIED_CHUNK = b"bmPM"


def exact_palette(image, colours):
    """The picture as a palette image of exactly its colours (at most 256)."""
    entries = [c for _, c in colours]
    code = {int.from_bytes(bytes(c), "little"): i for i, c in enumerate(entries)}
    indices = bytes(map(code.__getitem__, memoryview(image.tobytes()).cast("I")))
    out = Image.frombytes("P", image.size, indices)
    out.putpalette([v for c in entries for v in c], "RGBA")
    return out


def save_png(image, path):
    """Writes an RGBA picture as a palette PNG of at most 256 colours with transparency (a quarter
    of the size, and a quarter of the data to inflate at load), its palette premultiplied and the
    file marked so (PREMULTIPLIED_CHUNK). Pictures of few colours keep them exactly; the others go
    through libimagequant where Pillow has it, with dithering."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image = image.convert("RGBA")
    colours = image.getcolors(256)
    if colours is not None:
        out = exact_palette(image, colours)
    else:
        try:
            out = image.quantize(colors=256, method=Image.Quantize.LIBIMAGEQUANT)
        except ValueError:
            out = image.quantize(colors=256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
    palette = out.getpalette("RGBA")
    premultiplied = []
    for i in range(0, len(palette), 4):
        r, g, b, a = palette[i:i + 4]
        premultiplied += [(r * a + 127) // 255, (g * a + 127) // 255, (b * a + 127) // 255, a]
    out.putpalette(premultiplied, "RGBA")
    info = PngImagePlugin.PngInfo()
    info.add(PREMULTIPLIED_CHUNK, b"")
    out.save(path, optimize=True, pnginfo=info)


def write_plist(path, value):
    """An XML property list, keys in the given order, indented by four spaces a level."""
    data = plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=False)
    lines = []
    for line in data.split(b"\n"):
        body = line.lstrip(b"\t")
        lines.append(b"    " * (len(line) - len(body)) + body)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))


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


def write_sheet(base, entries):
    import art
    names = [e[0] for e in entries]
    assert len(set(names)) == len(names), base
    sizes = [(w * SCALE, h * SCALE) for _, w, h, _ in entries]
    place, (sw, sh) = pack(sizes)
    sheet = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
    frames = {}
    for (name, _, _, role), (w, h), (x, y) in zip(entries, sizes, place):
        picture = art.paint_frame(name, w, h, role)
        assert picture.size == (w, h), name
        sheet.paste(picture, (x, y))
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    leaf = os.path.basename(base)
    path = os.path.join(RES, "images", base)
    save_png(sheet, path + ".png")
    write_plist(path + ".plist", {
        "frames": frames,
        "metadata": {"format": 2, "realTextureFileName": leaf + ".png", "size": "{%d,%d}" % (sw, sh),
                     "textureFileName": leaf + ".png"},
    })


# --- bitmap fonts -------------------------------------------------------------------------------
# name -> (cell scale: a glyph box is 3 x 5 of these, colour). The metrics (boxes, advances, line
# height) are those the labels of the game are laid out with; only the drawing inside the boxes
# is free.
BITMAP_FONTS = {
    "time_font_white": (6, (255, 255, 255, 255)),
    "main_select_frame_item_font_wm-export": (5, (255, 255, 255, 255)),
    "main_result_font_diamond_wm-export": (6, (120, 230, 255, 255)),
    "main_result_font_plus_wm-export": (6, (255, 220, 80, 255)),
    "main_font_score": (8, (255, 255, 255, 255)),
}


def write_bitmap_font(name, scale, colour):
    import glyphs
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
    page = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    line_height, base = 7 * scale, 6 * scale
    lines = ['info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
             'padding=0,0,0,0 spacing=%d,%d' % (name, line_height, PAD, PAD),
             "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_height, base, pw, ph),
             'page id=0 file="%s.png"' % name,
             "chars count=%d" % len(chars)]
    for n, ch in enumerate(chars):
        x, y = (n % cols) * cell_w + PAD, (n // cols) * cell_h + PAD
        page.paste(glyphs.glyph_image(ch, gw, gh, colour), (x, y))
        lines.append("char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=0     yoffset=%-5d "
                     "xadvance=%-5d page=0  chnl=15" % (ord(ch), x, y, gw, gh, scale, 4 * scale))
    path = os.path.join(RES, "fonts", name)
    save_png(page, path + ".png")
    with open(path + ".fnt", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# --- particles and shaders ----------------------------------------------------------------------
PARTICLES = {
    # name -> (texture, emission rate, gravity y, start colour)
    "particle_rain": ("particle_drop.png", 60, -400, (0.6, 0.7, 1.0, 0.8)),
    "ending_particle": ("particle_drop.png", 40, -120, (1.0, 0.9, 0.4, 1.0)),
}


def write_particles():
    from paint import radial_alpha
    folder = os.path.join(RES, "particle")
    save_png(radial_alpha(8, 16, (255, 255, 255, 255), inner=0.35, power=1.0), os.path.join(folder, "particle_drop.png"))
    for name, (texture, rate, gravity, colour) in PARTICLES.items():
        values = {
            "angle": 270.0, "angleVariance": 10.0, "blendFuncDestination": 771,
            "blendFuncSource": 770, "duration": -1.0, "emitterType": 0,
            "finishColorAlpha": 0.0, "finishColorBlue": colour[2], "finishColorGreen": colour[1],
            "finishColorRed": colour[0], "finishParticleSize": 8.0, "gravityx": 0.0,
            "gravityy": float(gravity), "maxParticles": rate * 3, "particleLifespan": 3.0,
            "particleLifespanVariance": 0.5, "sourcePositionVariancex": 320.0,
            "sourcePositionVariancey": 0.0, "sourcePositionx": 0.0, "sourcePositiony": 0.0,
            "speed": 100.0, "speedVariance": 30.0, "startColorAlpha": colour[3],
            "startColorBlue": colour[2], "startColorGreen": colour[1], "startColorRed": colour[0],
            "startParticleSize": 12.0, "startParticleSizeVariance": 4.0,
            "textureFileName": texture,
        }
        write_plist(os.path.join(folder, name + ".plist"), values)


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


def main(argv):
    parts = argv or ["sheets", "fonts", "sounds", "particles", "shaders", "stages"]
    unknown = set(parts) - {"sheets", "fonts", "sounds", "particles", "shaders", "stages"}
    if unknown:
        sys.exit("unknown part(s): %s" % ", ".join(sorted(unknown)))
    if "sheets" in parts:
        for base, entries in manifest.SHEETS.items():
            write_sheet(base, entries)
        print("wrote %d sheets" % len(manifest.SHEETS))
    if "fonts" in parts:
        for name, (scale, colour) in BITMAP_FONTS.items():
            write_bitmap_font(name, scale, colour)
        print("wrote %d bitmap fonts" % len(BITMAP_FONTS))
    if "sounds" in parts:
        import sounds
        sounds.write_all(os.path.join(RES, "sounds"))
        print("wrote %d sounds" % (len(sounds.MUSIC) + len(sounds.EFFECTS)))
    if "particles" in parts:
        write_particles()
    if "shaders" in parts:
        write_shaders()
    if "stages" in parts:
        stages.write_all(RES, write_plist)
        print("wrote 50 stages")


if __name__ == "__main__":
    main(sys.argv[1:])
