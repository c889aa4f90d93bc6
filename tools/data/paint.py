"""Drawing tools for the placeholder art: a supersampled canvas, pixel-font text and colours.

Shapes are drawn at 2 or 4 times the frame's pixel size and averaged down, so edges are smooth;
text is set in the shipped pixel font (Resources/fonts) at whole multiples of its 8-pixel grid and
blended in at whole pixels, so it stays crisp.
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.normpath(os.path.join(HERE, "..", "..", "Resources"))
FONT_FILE = os.path.join(RES, "fonts", "PixelMplus12.ttf")  # the four shipped faces are one design
GRID = 8  # the face's pixel grid

_font = None


def font():
    global _font
    if _font is None:
        _font = ImageFont.truetype(FONT_FILE, GRID)
    return _font


# --- colours ------------------------------------------------------------------------------------
def rgba(c, a=None):
    c = tuple(int(round(v)) for v in c)
    if len(c) == 3:
        c = c + (255,)
    if a is not None:
        c = c[:3] + (int(a),)
    return c


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(c, f):
    c = rgba(c)
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3]) + (c[3],)


def light(c, t):
    return mix(c, (255, 255, 255, rgba(c)[3]), t)


def dark(c, t):
    return mix(c, (0, 0, 0, rgba(c)[3]), t)


INK = (30, 24, 40, 255)
WHITE = (255, 255, 255, 255)


# --- canvas -------------------------------------------------------------------------------------
class Pic:
    """A frame of w x h pixels. Coordinates are frame pixels (floats); drawing happens 2 or 4 times
    larger. Translucent shapes go through layer() so they blend instead of replacing pixels."""

    def __init__(self, w, h, super_=None):
        self.w, self.h = w, h
        self.s = super_ or (4 if w * h <= 360 * 360 else 2)
        self.im = Image.new("RGBA", (w * self.s, h * self.s), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    def sc(self, pts):
        return [(x * self.s, y * self.s) for x, y in pts]

    def box(self, b):
        x0, y0, x1, y1 = b
        return [x0 * self.s, y0 * self.s, x1 * self.s - 1, y1 * self.s - 1]

    def rect(self, b, fill):
        self.d.rectangle(self.box(b), fill=rgba(fill))

    def rrect(self, b, r, fill, outline=None, width=0):
        if outline is not None and width > 0:
            self.d.rounded_rectangle(self.box(b), radius=r * self.s, fill=rgba(outline))
            x0, y0, x1, y1 = b
            b = (x0 + width, y0 + width, x1 - width, y1 - width)
            r = max(0, r - width)
        self.d.rounded_rectangle(self.box(b), radius=r * self.s, fill=rgba(fill))

    def ellipse(self, b, fill, outline=None, width=0):
        if outline is not None and width > 0:
            self.d.ellipse(self.box(b), fill=rgba(outline))
            x0, y0, x1, y1 = b
            b = (x0 + width, y0 + width, x1 - width, y1 - width)
        if b[2] > b[0] and b[3] > b[1]:
            self.d.ellipse(self.box(b), fill=rgba(fill))

    def circle(self, c, r, fill, outline=None, width=0):
        self.ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), fill, outline, width)

    def poly(self, pts, fill, outline=None, width=0):
        if outline is not None and width > 0:
            self.line(list(pts) + [pts[0]], outline, width * 2)
        self.d.polygon(self.sc(pts), fill=rgba(fill))

    def line(self, pts, fill, width):
        """A polyline with round caps and joints."""
        pts = list(pts)
        self.d.line(self.sc(pts), fill=rgba(fill), width=max(1, int(width * self.s)), joint="curve")
        r = width / 2.0
        for p in (pts[0], pts[-1]):
            self.d.ellipse(self.box((p[0] - r, p[1] - r, p[0] + r, p[1] + r)), fill=rgba(fill))

    def arc(self, b, start, end, fill, width):
        self.d.arc(self.box(b), start, end, fill=rgba(fill), width=max(1, int(width * self.s)))

    def layer(self, fn, opacity=1.0, blur=0.0):
        """Draws fn(pic) on a fresh transparent layer, then blends it over (with an opacity and a
        Gaussian blur in frame pixels)."""
        sub = Pic.__new__(Pic)
        sub.w, sub.h, sub.s = self.w, self.h, self.s
        sub.im = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        sub.d = ImageDraw.Draw(sub.im)
        fn(sub)
        im = sub.im
        if blur > 0:  # premultiplied, so edges fade to clear rather than to black
            im = im.convert("RGBa").filter(ImageFilter.GaussianBlur(blur * self.s)).convert("RGBA")
        if opacity < 1.0:
            a = im.getchannel("A").point(lambda v: int(v * opacity))
            im.putalpha(a)
        self.im = Image.alpha_composite(self.im, im)
        self.d = ImageDraw.Draw(self.im)

    def paste_full(self, img, x, y):
        """Blends a picture made at frame resolution over the frame at pixel (x, y). Whole-pixel
        positions keep it exactly as it is through the averaging (text stays crisp)."""
        x, y = int(round(x)), int(round(y))
        up = img.resize((img.width * self.s, img.height * self.s), Image.NEAREST)
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        layer.paste(up, (x * self.s, y * self.s))
        self.im = Image.alpha_composite(self.im, layer)
        self.d = ImageDraw.Draw(self.im)

    def image(self):
        return self.im.resize((self.w, self.h), Image.BOX) if self.s > 1 else self.im


def radial_alpha(w, h, colour, inner=0.0, power=1.5, peak=1.0):
    """An ellipse filling w x h whose alpha falls from peak (inside `inner` of the radius) to 0."""
    small = 64
    g = Image.new("L", (small, small))
    px = []
    for y in range(small):
        for x in range(small):
            d = math.hypot((x + 0.5) / small * 2 - 1, (y + 0.5) / small * 2 - 1)
            t = 0.0 if d >= 1 else 1.0 if d <= inner else (1 - (d - inner) / (1 - inner))
            px.append(int(255 * peak * (t ** power)))
    g.putdata(px)
    g = g.resize((w, h), Image.BILINEAR)
    im = Image.new("RGBA", (w, h), rgba(colour, 255))
    alpha = ImageChops.multiply(g, Image.new("L", (w, h), rgba(colour)[3]))
    im.putalpha(alpha)
    return im


def radial_ring(w, h, colour, rim=0.78, width=0.2, inside=0.15):
    """An ellipse filling w x h, most opaque on a ring at `rim` of the radius, faint inside."""
    small = 96
    g = Image.new("L", (small, small))
    px = []
    for y in range(small):
        for x in range(small):
            d = math.hypot((x + 0.5) / small * 2 - 1, (y + 0.5) / small * 2 - 1)
            ring = math.exp(-((d - rim) / width) ** 2)
            base = inside * max(0.0, 1 - d / rim) if d < rim else 0.0
            t = 0.0 if d >= 1 else max(ring, base) * min(1.0, (1 - d) / 0.12)
            px.append(int(255 * t))
    g.putdata(px)
    g = g.resize((w, h), Image.BILINEAR)
    im = Image.new("RGBA", (w, h), rgba(colour, 255))
    im.putalpha(ImageChops.multiply(g, Image.new("L", (w, h), rgba(colour)[3])))
    return im


def vertical_gradient(w, h, top, bottom):
    g = Image.linear_gradient("L").resize((1, h)).resize((w, h))
    a = Image.new("RGBA", (w, h), rgba(top))
    b = Image.new("RGBA", (w, h), rgba(bottom))
    return Image.composite(b, a, g)


# --- text ---------------------------------------------------------------------------------------
_WIDE = {chr(c): chr(c + 0xFEE0) for c in range(0x21, 0x7F)}
_WIDE[" "] = "\u3000"


def wide(s):
    """Full-width forms of ASCII letters, digits and signs: the face draws those on its 8-pixel
    grid (its ASCII is 4 pixels wide and reads poorly when large)."""
    return "".join(_WIDE.get(ch, ch) for ch in s)


def text_mask(text, gap=2):
    lines = text.split("\n")
    f = font()
    widths = [int(math.ceil(f.getlength(line))) for line in lines]
    w = max(1, max(widths))
    h = GRID * len(lines) + gap * (len(lines) - 1)
    im = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(im)
    d.fontmode = "1"
    for i, line in enumerate(lines):
        d.text(((w - widths[i]) // 2, i * (GRID + gap)), line, font=f, fill=255)
    bbox = im.getbbox() or (0, 0, w, h)
    # Keep the full line box vertically (so lines of one picture share a baseline), trim sideways.
    return im.crop((bbox[0], 0, bbox[2], h))


def text_image(text, k, fill, outline=None, o=0, shadow=None):
    """Text at k screen pixels per font pixel, with an outline of o pixels and an optional drop
    shadow colour (offset by o)."""
    m = text_mask(text)
    m = m.resize((m.width * k, m.height * k), Image.NEAREST)
    pad = o * 2 if shadow else o
    big = Image.new("L", (m.width + 2 * pad, m.height + 2 * pad), 0)
    big.paste(m, (pad, pad))
    out = Image.new("RGBA", big.size, (0, 0, 0, 0))
    if o > 0:
        ring = big.filter(ImageFilter.MaxFilter(2 * o + 1))
        if shadow:
            sh = ImageChops.offset(ring, o, o)
            out.paste(Image.new("RGBA", big.size, rgba(shadow)), (0, 0), sh)
        out.paste(Image.new("RGBA", big.size, rgba(outline or INK)), (0, 0), ring)
    out.paste(Image.new("RGBA", big.size, rgba(fill)), (0, 0), big)
    return out


def fit_scale(text, w, h, o_frac=0.2, max_k=None):
    """The largest whole font scale at which the text (with its outline) fits w x h pixels."""
    m = text_mask(text)
    k = 1
    while True:
        n = k + 1
        o = outline_for(n, o_frac)
        if m.width * n + 2 * o > w or m.height * n + 2 * o > h or (max_k and n > max_k):
            break
        k = n
    return k


def outline_for(k, frac=0.2):
    return max(1, int(round(k * GRID * frac / 4))) if frac > 0 else 0


def put_text(pic, box, text, fill, outline=INK, o_frac=0.2, max_k=None, shadow=None, align="centre"):
    """Sets the text as large as fits the box (frame pixels), centred, over the picture."""
    x0, y0, x1, y1 = box
    k = fit_scale(text, x1 - x0, y1 - y0, o_frac if outline else 0, max_k)
    o = outline_for(k, o_frac) if outline else 0
    img = text_image(text, k, fill, outline, o, shadow)
    if align == "left":
        x = x0
    else:
        x = x0 + (x1 - x0 - img.width) / 2
    y = y0 + (y1 - y0 - img.height) / 2
    pic.paste_full(img, x, y)
    return k
