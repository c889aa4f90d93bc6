"""Placeholder pictures, one painter per kind of frame. paint_frame(name, w, h, role) returns the
frame as a Pillow RGBA image of w x h pixels.

Every picture keeps large regions of its role's colour (manifest.ROLES; opponents and stage
backgrounds by stage group), so a pixel probe of a screenshot can tell what is drawn where.
"""
import math
import random
import re

from PIL import Image

import figures
import manifest
import words
from paint import (INK, WHITE, Pic, dark, fit_scale, light, mix, put_text, radial_alpha, radial_ring, rgba, shade,
                   vertical_gradient)


def role_colour(role):
    return rgba(manifest.ROLES[role.partition(":")[0]])


def opponent_colour(group):
    return rgba(manifest.OPPONENT_COLOURS[group - 1])


def group_tint(group):
    return rgba(manifest.GROUP_TINTS[group - 1])


# --- shared pieces ------------------------------------------------------------------------------
def plate(pic, w, h, fill, border=None, radius=None, bw=None):
    r = radius if radius is not None else min(w, h) * 0.22
    bw = bw if bw is not None else max(3, round(min(w, h) * 0.06))
    pic.rrect((0, 0, w, h), r, fill, border if border is not None else shade(fill, 0.5), bw)


def button_plate(pic, w, h, fill):
    """A raised, rounded button: dark rim, a darker lower lip and a light upper band."""
    r = min(w, h) * 0.32
    bw = max(3, round(min(w, h) * 0.07))
    rim = shade(fill, 0.45)
    pic.rrect((0, 0, w, h), r, rim)
    pic.rrect((bw, bw, w - bw, h - bw), r - bw, shade(fill, 0.78))
    lip = max(3, round(h * 0.1))
    pic.rrect((bw, bw, w - bw, h - bw - lip), r - bw, fill)
    hb = (h - 2 * bw - lip) * 0.42
    pic.layer(lambda p: p.rrect((bw * 2, bw * 1.6, w - bw * 2, bw * 1.6 + hb), (r - bw) * 0.8, light(fill, 1.0)),
              opacity=0.3)


def panel(pic, w, h, fill, border=(215, 205, 250, 255)):
    r = min(w, h) * 0.12
    bw = max(3, round(min(w, h) * 0.03))
    pic.rrect((0, 0, w, h), r, border)
    pic.rrect((bw, bw, w - bw, h - bw), r - bw, fill)
    pic.layer(lambda p: p.rrect((bw * 3, bw * 3, w - bw * 3, h - bw * 3), r - bw * 2, (255, 255, 255, 0),
                                outline=(255, 255, 255, 255), width=max(1, bw // 2)), opacity=0.35)


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arrow(cx, cy, size, direction):
    """A thick arrow polygon pointing up, down, left or right."""
    s = size
    up = [(0, -0.5), (0.45, -0.02), (0.18, -0.02), (0.18, 0.5), (-0.18, 0.5), (-0.18, -0.02), (-0.45, -0.02)]
    turn = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    a = math.radians(turn)
    out = []
    for x, y in up:
        rx, ry = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
        out.append((cx + rx * s, cy + ry * s))
    return out


def triangle(cx, cy, size, direction):
    s = size / 2
    pts = {"right": [(-0.7, -1), (1, 0), (-0.7, 1)], "left": [(0.7, -1), (-1, 0), (0.7, 1)],
           "up": [(-1, 0.7), (0, -1), (1, 0.7)], "down": [(-1, -0.7), (0, 1), (1, -0.7)]}[direction]
    return [(cx + x * s, cy + y * s) for x, y in pts]


def bust(pic, cx, cy, r, shirt, boss=False, level=0, face="smile", front=True):
    """Head and shoulders of a figure, the head of radius r centred at (cx, cy)."""
    ol = max(2, r * 0.1)
    sh_w, sh_h = r * 1.9, r * 1.25
    body = (cx - sh_w, cy + r * 0.7, cx + sh_w, cy + r * 0.7 + sh_h * 2)
    pic.ellipse((body[0] - ol, body[1] - ol, body[2] + ol, body[3] + ol), INK)
    pic.ellipse(body, shirt)
    pic.line([(cx - sh_w * 0.8, cy + r * 1.45), (cx + sh_w * 0.8, cy + r * 1.45)], light(shirt, 0.55), r * 0.18)
    pic.circle((cx, cy), r + ol, INK)
    hair = (70, 45, 30) if not front else dark(shirt, 0.7)
    if not front:
        pic.circle((cx, cy), r, hair)
        return
    pic.circle((cx, cy), r, figures.SKIN)
    top = [(cx - r * 1.02, cy - r * 0.05), (cx - r * 0.85, cy - r * 0.8), (cx, cy - r * 1.07), (cx + r * 0.85, cy - r * 0.8),
           (cx + r * 1.02, cy - r * 0.05), (cx + r * 0.5, cy - r * 0.45), (cx - r * 0.5, cy - r * 0.45)]
    pic.poly(top, hair)
    if face == "ko":
        for ex in (-0.38, 0.38):
            x, y, s = cx + ex * r, cy + 0.05 * r, 0.17 * r
            pic.line([(x - s, y - s), (x + s, y + s)], INK, r * 0.11)
            pic.line([(x - s, y + s), (x + s, y - s)], INK, r * 0.11)
        pic.ellipse((cx - 0.2 * r, cy + 0.38 * r, cx + 0.2 * r, cy + 0.7 * r), (120, 30, 40))
    else:
        for ex in (-0.38, 0.38):
            pic.ellipse((cx + ex * r - 0.13 * r, cy - 0.15 * r, cx + ex * r + 0.13 * r, cy + 0.2 * r), INK)
        if face == "grin":
            pic.arc((cx - 0.45 * r, cy + 0.0 * r, cx + 0.45 * r, cy + 0.7 * r), 15, 165, INK, r * 0.12)
            for bx in (-1, 1):  # fierce brows
                pic.line([(cx + bx * 0.62 * r, cy - 0.3 * r), (cx + bx * 0.18 * r, cy - 0.18 * r)], INK, r * 0.13)
        else:
            pic.arc((cx - 0.38 * r, cy + 0.05 * r, cx + 0.38 * r, cy + 0.6 * r), 20, 160, INK, r * 0.12)
    if level >= 2:
        band = (245, 245, 245) if level < 4 else (250, 210, 60)
        pic.line([(cx - 0.95 * r, cy - 0.38 * r), (cx + 0.95 * r, cy - 0.38 * r)], band, r * 0.22)
    if boss:
        cyc = cy - r * 1.02
        crown = [(cx - 0.7 * r, cyc + 0.12 * r), (cx - 0.78 * r, cyc - 0.58 * r), (cx - 0.36 * r, cyc - 0.2 * r),
                 (cx, cyc - 0.75 * r), (cx + 0.36 * r, cyc - 0.2 * r), (cx + 0.78 * r, cyc - 0.58 * r),
                 (cx + 0.7 * r, cyc + 0.12 * r)]
        pic.poly(crown, INK)
        pic.poly([(x * 0.88 + cx * 0.12, y + 0.1 * r) for x, y in crown], (250, 205, 50))


# --- table, zones, ball, shadows -----------------------------------------------------------------
def paint_table(pic, w, h):
    green = role_colour("table")
    edge = shade(green, 0.55)
    pic.rrect((0, 0, w, h), 10, edge)
    pic.rect((6, 6, w - 6, h - 6), green)
    lw = 8
    m = 16
    white = (250, 250, 250, 255)
    # outer lines and the centre line (doubles)
    pic.rect((m, m, w - m, m + lw), white)
    pic.rect((m, h - m - lw, w - m, h - m), white)
    pic.rect((m, m, m + lw, h - m), white)
    pic.rect((w - m - lw, m, w - m, h - m), white)
    pic.rect((w / 2 - 2, m, w / 2 + 2, h - m), white)
    # the net across the middle: its shadow, the mesh and the white top tape, posts at both ends
    ny = h / 2
    pic.layer(lambda p: p.rect((6, ny + 4, w - 6, ny + 14), (0, 0, 0, 255)), opacity=0.25)
    pic.rect((0, ny - 6, w, ny + 4), (45, 45, 55, 255))
    for x in range(4, w, 8):
        pic.rect((x, ny - 6, x + 2, ny + 4), (110, 110, 125, 255))
    pic.rect((0, ny - 9, w, ny - 5), (250, 250, 250, 255))
    for x in (0, w - 10):
        pic.rrect((x, ny - 14, x + 10, ny + 8), 3, (60, 60, 70, 255))


def paint_zone(pic, w, h, index):
    colour = [(240, 220, 60), (250, 150, 40), (240, 70, 60)][index - 1]
    r = h * 0.3
    bw = max(3, h * 0.07)
    pic.layer(lambda p: p.rrect((0, 0, w, h), r, colour + (255,)), opacity=0.38)
    pic.layer(lambda p: p.rrect((0, 0, w, h), r, (0, 0, 0, 0), colour + (255,), bw), opacity=0.95)
    pic.layer(lambda p: p.rrect((bw * 2, bw * 2, w - bw * 2, h * 0.45), r * 0.6, (255, 255, 255, 255)), opacity=0.18)


def paint_line(pic, w, h):
    pic.layer(lambda p: p.rrect((0, 0, w, h), h / 2, (255, 255, 255, 255)), opacity=0.95)


def paint_ball(pic, w, h):
    rim = (210, 130, 50, 255)
    pic.ellipse((0, 0, w, h), rim)
    pic.ellipse((2, 2, w - 2, h - 2), (255, 250, 235, 255))
    pic.layer(lambda p: p.ellipse((w * 0.5, h * 0.55, w - 2.5, h - 2.5), (235, 215, 185, 255)), opacity=0.6, blur=w * 0.1)
    pic.layer(lambda p: p.ellipse((w * 0.22, h * 0.18, w * 0.5, h * 0.44), (255, 255, 255, 255)), opacity=0.95, blur=w * 0.03)


def shadow_image(w, h):
    return radial_alpha(w, h, (10, 10, 25, 170), inner=0.25, power=1.3)


def paint_hp_bar(pic, w, h):
    """The hit-point bar. The opponent's icon sits under the bar's left end (the gauge draws the
    bar above its children), so that end is see-through and the bar proper starts after it."""
    bar = (230, 50, 50, 255)
    pic.rrect((0, 0, w, h), h * 0.45, shade(bar, 0.6))
    pic.rrect((2, 2, w - 2, h - 2), h * 0.4, bar)
    pic.layer(lambda p: p.rrect((6, 4, w - 6, h * 0.45), h * 0.2, (255, 255, 255, 255)), opacity=0.35)
    clear = w * 32 / 190  # the icon's width and a little
    fade = w * 10 / 190
    a = pic.im.getchannel("A")
    ramp = Image.new("L", a.size, 255)
    px = ramp.load()
    for x in range(ramp.width):
        t = x / pic.s
        v = 70 if t < clear else (255 if t > clear + fade else int(70 + 185 * (t - clear) / fade))
        for y in range(ramp.height):
            px[x, y] = v
    from PIL import ImageChops
    pic.im.putalpha(ImageChops.multiply(a, ramp))


# --- glows and flames ------------------------------------------------------------------------------
def flame_tongues(p, cx, cy, r, n, phase, colour, length=1.0, spread=1.0, up_only=False, seed=1):
    rng = random.Random(seed)
    for i in range(n):
        a = (i / n) * 2 * math.pi + phase
        if up_only:
            a = math.radians(-90 + (i / max(1, n - 1) - 0.5) * 150 * spread) + phase * 0.1
        ln = r * length * (0.75 + 0.5 * rng.random())
        wdt = r * 0.32
        base = (cx + math.cos(a) * r * 0.35, cy + math.sin(a) * r * 0.35)
        tip = (cx + math.cos(a) * (r * 0.35 + ln), cy + math.sin(a) * (r * 0.35 + ln))
        nx, ny = -math.sin(a), math.cos(a)
        pts = [(base[0] + nx * wdt, base[1] + ny * wdt),
               ((base[0] + tip[0]) / 2 + nx * wdt * 0.7, (base[1] + tip[1]) / 2 + ny * wdt * 0.7), tip,
               ((base[0] + tip[0]) / 2 - nx * wdt * 0.7, (base[1] + tip[1]) / 2 - ny * wdt * 0.7),
               (base[0] - nx * wdt, base[1] - ny * wdt)]
        p.poly(pts, colour)


def paint_ball_effect(pic, w, h, n):
    cx, cy, r = w / 2, h / 2, w * 0.27
    ph = n * 0.7
    pic.layer(lambda p: p.circle((cx, cy), w * 0.46, (255, 120, 30, 255)), opacity=0.45, blur=w * 0.04)
    pic.layer(lambda p: flame_tongues(p, cx, cy, r, 10, ph, (240, 70, 20, 255), 1.25, seed=n), opacity=0.85, blur=1)
    pic.layer(lambda p: flame_tongues(p, cx, cy, r * 0.85, 10, ph + 0.3, (255, 190, 40, 255), 0.9, seed=n + 7),
              opacity=0.9, blur=0.8)
    pic.layer(lambda p: p.circle((cx, cy), r * 1.05, (255, 240, 160, 255)), opacity=0.8, blur=1.5)


def paint_aura(pic, w, h, n, colour, rising=True):
    """A translucent glow around a figure, brightest on its rim, with flame tongues rising from
    the top for the bosses' aura; the figure in the middle stays visible."""
    glow = radial_ring(w, h, colour[:3] + (230,), rim=0.8, width=0.16, inside=0.25)
    pic.paste_full(glow, 0, 0)
    if rising:
        def tongues(p):
            rng = random.Random(n * 13)
            for i in range(13):
                a = math.radians(-180 + 180 * i / 12)
                rx, ry = w * 0.4, h * 0.4
                bx, by = w / 2 + rx * math.cos(a), h * 0.5 + ry * math.sin(a)
                ln = h * (0.1 + 0.08 * rng.random()) * (1.3 if n % 2 == i % 2 else 0.8)
                tip = (bx + math.cos(a) * ln * 0.5, by + math.sin(a) * ln - ln * 0.6)
                wd = w * 0.06
                p.poly([(bx - wd, by + wd), ((bx + tip[0]) / 2 - wd * 0.6, (by + tip[1]) / 2), tip,
                        ((bx + tip[0]) / 2 + wd * 0.6, (by + tip[1]) / 2), (bx + wd, by + wd)],
                       light(colour, 0.35)[:3] + (255,))
        pic.layer(tongues, opacity=0.7, blur=w * 0.012)
    pic.layer(lambda p: p.ellipse((w * 0.08, h * 0.08, w * 0.92, h * 0.92), (0, 0, 0, 0),
                                  light(colour, 0.6)[:3] + (255,), max(2, w * 0.012)), opacity=0.7, blur=w * 0.006)


# --- figures ------------------------------------------------------------------------------------
def paint_player(pic, w, h, name):
    figures.draw_figure(pic, w, h, role_colour("player"), figures.player_pose(name), front=False)


def paint_opponent(pic, w, h, name):
    m = re.match(r"main_enemy_(\d+)_(\d+)_(stay|win|lose|move|shot_l|shot_r)_(\d+)\.png", name)
    g, l, pose, n = int(m.group(1)), int(m.group(2)), m.group(3), int(m.group(4))
    figures.draw_figure(pic, w, h, opponent_colour(g), figures.opponent_pose(pose, n, 0), front=True, level=l,
                        boss=(l == 5), number=l)


def paint_face_icon(pic, w, h, g, l, boss, ring):
    """A round badge with an opponent's face (hit-point icon, map portrait)."""
    c = opponent_colour(g)
    pic.circle((w / 2, h / 2), w / 2, INK)
    pic.circle((w / 2, h / 2), w / 2 - max(2, w * 0.05), ring)
    def inner(p):
        bust(p, w / 2, h * 0.5, w * 0.26, c, boss=boss, level=l, face="grin" if boss else "smile")
    pic.layer(inner)
    # keep the badge round: cut what the shoulders drew outside it
    mask = Image.new("L", pic.im.size, 0)
    from PIL import ImageDraw
    ImageDraw.Draw(mask).ellipse([0, 0, pic.im.size[0] - 1, pic.im.size[1] - 1], fill=255)
    pic.im.putalpha(Image.composite(pic.im.getchannel("A"), Image.new("L", pic.im.size, 0), mask))


# --- buttons --------------------------------------------------------------------------------------
def pictogram(p, name, cx, cy, s, colour=WHITE):
    """White pictograms for the round buttons; s is the pictogram's size in pixels."""
    k = name
    if "worldranking" in k:
        crown = [(cx - 0.5 * s, cy + 0.3 * s), (cx - 0.55 * s, cy - 0.35 * s), (cx - 0.25 * s, cy - 0.05 * s),
                 (cx, cy - 0.45 * s), (cx + 0.25 * s, cy - 0.05 * s), (cx + 0.55 * s, cy - 0.35 * s),
                 (cx + 0.5 * s, cy + 0.3 * s)]
        p.poly(crown, colour)
        p.rect((cx - 0.5 * s, cy + 0.36 * s, cx + 0.5 * s, cy + 0.48 * s), colour)
    elif "sound" in k:
        body = [(cx - 0.5 * s, cy - 0.18 * s), (cx - 0.25 * s, cy - 0.18 * s), (cx + 0.05 * s, cy - 0.45 * s),
                (cx + 0.05 * s, cy + 0.45 * s), (cx - 0.25 * s, cy + 0.18 * s), (cx - 0.5 * s, cy + 0.18 * s)]
        p.poly(body, colour)
        if k.endswith("on.png"):
            for r in (0.25, 0.45):
                p.arc((cx + 0.05 * s - r * s, cy - r * s, cx + 0.05 * s + r * s, cy + r * s), -50, 50, colour, 0.09 * s)
        else:
            p.line([(cx + 0.18 * s, cy - 0.2 * s), (cx + 0.55 * s, cy + 0.2 * s)], (230, 60, 50, 255), 0.13 * s)
            p.line([(cx + 0.18 * s, cy + 0.2 * s), (cx + 0.55 * s, cy - 0.2 * s)], (230, 60, 50, 255), 0.13 * s)
    elif "twitter" in k:  # share: three joined dots
        a, b, c = (cx + 0.35 * s, cy - 0.35 * s), (cx - 0.35 * s, cy), (cx + 0.35 * s, cy + 0.35 * s)
        p.line([a, b, c], colour, 0.1 * s)
        for q in (a, b, c):
            p.circle(q, 0.16 * s, colour)
    elif "map" in k:
        pts = [(cx - 0.5 * s, cy - 0.35 * s), (cx - 0.17 * s, cy - 0.45 * s), (cx + 0.17 * s, cy - 0.35 * s),
               (cx + 0.5 * s, cy - 0.45 * s), (cx + 0.5 * s, cy + 0.35 * s), (cx + 0.17 * s, cy + 0.45 * s),
               (cx - 0.17 * s, cy + 0.35 * s), (cx - 0.5 * s, cy + 0.45 * s)]
        p.poly(pts, colour)
        p.line([(cx - 0.17 * s, cy - 0.45 * s), (cx - 0.17 * s, cy + 0.35 * s)], (150, 150, 150, 255), 0.05 * s)
        p.line([(cx + 0.17 * s, cy - 0.35 * s), (cx + 0.17 * s, cy + 0.45 * s)], (150, 150, 150, 255), 0.05 * s)
        p.circle((cx + 0.02 * s, cy - 0.05 * s), 0.13 * s, (230, 60, 50, 255))
    elif "titleback" in k:  # home
        p.poly([(cx, cy - 0.5 * s), (cx + 0.55 * s, cy - 0.02 * s), (cx - 0.55 * s, cy - 0.02 * s)], colour)
        p.rect((cx - 0.36 * s, cy - 0.05 * s, cx + 0.36 * s, cy + 0.45 * s), colour)
        p.rect((cx - 0.1 * s, cy + 0.12 * s, cx + 0.1 * s, cy + 0.45 * s), (150, 90, 40, 255))
    elif "pause" in k:
        p.rrect((cx - 0.35 * s, cy - 0.4 * s, cx - 0.1 * s, cy + 0.4 * s), 0.05 * s, colour)
        p.rrect((cx + 0.1 * s, cy - 0.4 * s, cx + 0.35 * s, cy + 0.4 * s), 0.05 * s, colour)
    elif "left" in k:
        p.poly(triangle(cx - 0.05 * s, cy, s * 0.8, "left"), colour)
    elif "right" in k:
        p.poly(triangle(cx + 0.05 * s, cy, s * 0.8, "right"), colour)


def paint_round_button(pic, w, h, name, fill):
    bw = max(3, round(w * 0.06))
    pic.circle((w / 2, h / 2), w / 2, shade(fill, 0.45))
    pic.circle((w / 2, h / 2 + bw * 0.5), w / 2 - bw, shade(fill, 0.78))
    pic.circle((w / 2, h / 2 - bw * 0.4), w / 2 - bw * 1.4, fill)
    pic.layer(lambda p: p.ellipse((w * 0.2, h * 0.12, w * 0.8, h * 0.42), (255, 255, 255, 255)), opacity=0.25)
    caption = words.CAPTIONS.get(name)
    if caption:
        pictogram(pic, name, w / 2, h * 0.4, w * 0.46)
        put_text(pic, (w * 0.1, h * 0.64, w * 0.9, h * 0.86), caption, WHITE, shade(fill, 0.35), o_frac=0.25)
    else:
        pictogram(pic, name, w / 2, h / 2, w * 0.52)


# Buttons that stand side by side share one size of lettering.
BUTTON_ROWS = [
    ("main_btn_backgame.png", "main_btn_backtitle.png"),
    ("title_btn_storymode.png", "title_btn_endlessmode.png"),
    ("chanse_btn_left.png", "chanse_btn_center.png", "chanse_btn_right.png"),
    ("main_select_popup_btn_yes.png", "main_select_popup_btn_no.png"),
]
# Buttons whose neighbours reach into their frames draw their plate this share of their width in
# from each side (none do at today's sizes).
BUTTON_INSETS = {}


def _button_text_box(w, h, name):
    lip = max(3, round(h * 0.1))
    x0, x1 = w * 0.08, w * 0.92
    if name.startswith("main_result_btn_movie"):
        x0 = h * 0.9
    if name == "select_backtitle.png":
        x0 = h * 0.7
    return (x0, h * 0.14, x1, h - lip - h * 0.12)


def _button_text_scale(w, h, name):
    cap = max(2, int(h * 0.5 / 8))
    row = next((r for r in BUTTON_ROWS if name in r), (name,))
    scales = []
    for other in row:
        x0, y0, x1, y1 = _button_text_box(w, h, other)
        scales.append(fit_scale(words.TEXTS.get(other, ""), x1 - x0, y1 - y0, 0.25, cap))
    return min(scales)


def paint_text_button(pic, w, h, name, fill):
    inset = int(w * BUTTON_INSETS.get(name, 0.0))
    if inset:
        inner = Pic(w - 2 * inset, h)
        paint_text_button_plate(inner, w - 2 * inset, h, name, fill, _button_text_scale(w - 2 * inset, h, name))
        pic.paste_full(inner.image(), inset, 0)
    else:
        paint_text_button_plate(pic, w, h, name, fill, _button_text_scale(w, h, name))


def paint_text_button_plate(pic, w, h, name, fill, k):
    if name == "main_result_btn_movie_2.png":  # the offer blinks between its two frames
        fill = light(fill, 0.3)
    button_plate(pic, w, h, fill)
    lip = max(3, round(h * 0.1))
    if name.startswith("main_result_btn_movie"):
        s = h * 0.42
        pic.circle((h * 0.5, (h - lip) / 2), s * 0.62, WHITE)
        pic.poly(triangle(h * 0.53, (h - lip) / 2, s * 0.6, "right"), shade(fill, 0.5))
    if name == "select_backtitle.png":
        pic.poly(triangle(h * 0.42, (h - lip) / 2, h * 0.38, "left"), WHITE)
    put_text(pic, _button_text_box(w, h, name), words.TEXTS.get(name, ""), WHITE, shade(fill, 0.35), o_frac=0.25,
             max_k=k)


def paint_stage_button(pic, w, h, name):
    boss = "boss" in name
    off = name.endswith("_off.png")
    fill = (150, 150, 160, 255) if off else ((220, 50, 60, 255) if boss else role_colour("button"))
    pic.circle((w / 2, h / 2), w / 2, INK)
    pic.circle((w / 2, h / 2), w / 2 - 3, WHITE)
    pic.circle((w / 2, h / 2), w / 2 - w * 0.1, shade(fill, 0.7))
    pic.circle((w / 2, h / 2 - 2), w / 2 - w * 0.13, fill)
    pic.layer(lambda p: p.ellipse((w * 0.25, h * 0.17, w * 0.75, h * 0.42), (255, 255, 255, 255)), opacity=0.3)
    if off:  # a padlock
        cx, cy, s = w / 2, h * 0.52, w * 0.42
        pic.arc((cx - 0.3 * s, cy - 0.75 * s, cx + 0.3 * s, cy - 0.05 * s), 180, 360, (90, 90, 100, 255), 0.13 * s)
        pic.line([(cx - 0.3 * s, cy - 0.4 * s), (cx - 0.3 * s, cy - 0.1 * s)], (90, 90, 100, 255), 0.13 * s)
        pic.line([(cx + 0.3 * s, cy - 0.4 * s), (cx + 0.3 * s, cy - 0.1 * s)], (90, 90, 100, 255), 0.13 * s)
        pic.rrect((cx - 0.48 * s, cy - 0.15 * s, cx + 0.48 * s, cy + 0.5 * s), 0.1 * s, (90, 90, 100, 255))
        pic.circle((cx, cy + 0.15 * s), 0.09 * s, (200, 200, 210, 255))
    elif boss:
        put_text(pic, (w * 0.15, h * 0.28, w * 0.85, h * 0.72), "ＢＯＳＳ", WHITE, (110, 20, 30), o_frac=0.3)
    else:
        pic.poly(star(w / 2, h / 2, w * 0.27, w * 0.12), (255, 245, 200, 255), shade(fill, 0.5), 1.5)


# --- text pictures --------------------------------------------------------------------------------
LOGO_STYLES = {
    # name -> (fill, outline, shadow)
    "main_result_win.png": ((255, 215, 60), (170, 40, 20), (60, 10, 10)),
    "main_result_lose.png": ((150, 185, 255), (30, 40, 110), (10, 10, 40)),
    "main_logo_perfect.png": ((255, 235, 80), (220, 60, 30), (70, 20, 10)),
    "ending_logo_win.png": ((255, 215, 60), (170, 40, 20), (60, 10, 10)),
    "ending_logo_lose.png": ((170, 200, 255), (30, 40, 110), (10, 10, 40)),
    "ending_logo_gameclear.png": ((255, 245, 120), (200, 90, 20), (80, 30, 0)),
    "chanse_logo.png": ((255, 240, 90), (200, 40, 120), (60, 0, 40)),
    "main_result_item_chanse.png": ((255, 240, 90), (200, 40, 120), (60, 0, 40)),
    "loading_rogo.png": ((255, 255, 255), (40, 40, 60), None),
}


def paint_logo(pic, w, h, name):
    fill, outline, shadow = LOGO_STYLES.get(name, ((255, 240, 200), INK, None))
    text = words.TEXTS[name]
    if name.startswith("cut_in_text"):
        fill, outline, shadow = (255, 240, 80), (150, 0, 20), (20, 0, 0)
    # A ribbon behind the words, in the text role's colour, so the banner reads on any backdrop.
    rib = role_colour("text")
    if name == "loading_rogo.png":
        rib = (40, 40, 60, 255)
    if name.startswith("cut_in_text"):
        # over the boss's head on the cut-in: words only, thickly outlined
        put_text(pic, (w * 0.03, h * 0.04, w * 0.97, h * 0.96), text, fill, outline, o_frac=0.45, shadow=shadow)
        return
    pic.layer(lambda p: p.rrect((w * 0.02, h * 0.12, w * 0.98, h * 0.88), h * 0.3, rib[:3] + (255,),
                                shade(outline, 1.0)[:3] + (255,), max(3, h * 0.05)), opacity=0.85)
    put_text(pic, (w * 0.06, h * 0.14, w * 0.94, h * 0.86), text, fill, outline, o_frac=0.35, shadow=shadow)


def paint_text_plate(pic, w, h, name):
    cream = role_colour("text")
    text = words.TEXTS.get(name, "")
    if name == "title_new.png":
        plate(pic, w, h, (230, 40, 50, 255), (120, 10, 20, 255), radius=h * 0.45)
        put_text(pic, (3, 3, w - 3, h - 3), text, WHITE, (120, 10, 20), o_frac=0.2)
        return
    if name == "main_select_frame_item_use.png":
        plate(pic, w, h, (60, 170, 90, 255), (20, 70, 30, 255), radius=h * 0.4)
        put_text(pic, (4, 3, w - 4, h - 3), text, WHITE, (20, 70, 30), o_frac=0.2)
        return
    plate(pic, w, h, cream, (150, 105, 55, 255))
    ink = (80, 45, 20)
    accent = {"main_best.png": (220, 60, 30), "ending_newrecord.png": (220, 60, 30),
              "chanse_text_2.png": (210, 50, 40), "chanse_text_3.png": (40, 90, 200)}.get(name, ink)
    m = max(6, min(w, h) * 0.12)
    put_text(pic, (m, m, w - m, h - m), text, accent, None, o_frac=0, max_k=max(2, int(h * 0.62 / 8 / max(1, text.count("\n") + 1))))


def paint_title_logo(pic, w, h):
    put_text(pic, (w * 0.02, h * 0.02, w * 0.98, h * 0.62), "ブリンドルマーシュ", (255, 220, 60), (140, 30, 10),
             o_frac=0.45, shadow=(40, 10, 0))
    # the Latin name between a ball and a bat
    y = h * 0.8
    pic.circle((w * 0.12, y), h * 0.075, (210, 130, 50, 255))
    pic.circle((w * 0.12, y), h * 0.06, (255, 250, 235, 255))
    pic.line([(w * 0.9, y + h * 0.02), (w * 0.95, y + h * 0.16)], INK, h * 0.06)
    pic.line([(w * 0.9, y + h * 0.02), (w * 0.95, y + h * 0.16)], figures.HANDLE + (255,), h * 0.035)
    pic.circle((w * 0.885, y - h * 0.03), h * 0.11, INK)
    pic.circle((w * 0.885, y - h * 0.03), h * 0.095, figures.BLADE + (255,))
    put_text(pic, (w * 0.2, h * 0.64, w * 0.8, h * 0.97), "ＢＲＩＮＤＬＥＭＡＲＳＨ", WHITE, (30, 60, 140), o_frac=0.35)


# --- the story result panel --------------------------------------------------------------------------
# The match's result panel stacks three pictures on nearly one centre (each at the visible centre
# raised by 0.3 of its own height): the result picture (280 x 120 points), the card underneath,
# then the reward picture (200 x 60) and the diamond frame (240 x 80). The close button (100 x 32)
# stands on the frame's bottom edge, a quarter of the frame's width right of the centre, and the
# video button hangs under the frame. Relative to the visible centre the card spans y -24..96, the
# reward -12..48 and the frame -16..64, so the pictures split the card into bands: the result's
# words at the top (+50..+92), the reward's words in its own top 26 points (+22..+48), and the
# frame's diamond box in its lowest 32 points (-16..+16), whose right part the close button
# fills; the game puts the diamond count and the reward in its left part. What lies outside a
# picture's band is see-through.
PANEL_POINTS = {"main_result_win.png": 120, "main_result_lose.png": 120, "main_result_5get.png": 60,
                "main_result_1get.png": 60, "main_result_frame_diamond.png": 80}
RESULT_TITLE_BAND = 46    # points from the top of the result picture
REWARD_BAND = 26          # points from the top of the reward picture
DIAMOND_BOX = 32          # points from the bottom of the diamond frame


def paint_result_title(pic, w, h, name):
    fill, outline, shadow = LOGO_STYLES[name]
    plate(pic, w, h, role_colour("text"), (150, 105, 55, 255), radius=h * 0.14, bw=6)
    band = h * RESULT_TITLE_BAND / PANEL_POINTS[name]
    put_text(pic, (w * 0.05, 8, w * 0.95, band), words.TEXTS[name], fill, outline, o_frac=0.35, shadow=shadow)


def paint_reward(pic, w, h, name):
    band = h * REWARD_BAND / PANEL_POINTS[name]
    # smaller than the result's words above it
    put_text(pic, (w * 0.02, 2, w * 0.98, band), words.TEXTS[name], (20, 110, 200), WHITE, o_frac=0.3, max_k=3)


def paint_diamond_frame(pic, w, h):
    top = h - h * DIAMOND_BOX / PANEL_POINTS["main_result_frame_diamond.png"]
    r = (h - top) * 0.3
    pic.rrect((0, top, w, h), r, (215, 205, 250, 255))
    pic.rrect((4, top + 4, w - 4, h - 4), r - 4, role_colour("panel"))
    diamond(pic, (h - top) * 0.62, (top + h) / 2, (h - top) * 0.7)


# --- panels --------------------------------------------------------------------------------------
def diamond(p, cx, cy, s):
    pts = [(cx - 0.5 * s, cy - 0.15 * s), (cx - 0.25 * s, cy - 0.42 * s), (cx + 0.25 * s, cy - 0.42 * s),
           (cx + 0.5 * s, cy - 0.15 * s), (cx, cy + 0.48 * s)]
    p.poly(pts, (20, 90, 140, 255))
    inner = [(cx + (x - cx) * 0.82, cy + (y - cy) * 0.82) for x, y in pts]
    p.poly(inner, (110, 220, 255, 255))
    p.poly([(cx - 0.2 * s, cy - 0.3 * s), (cx + 0.05 * s, cy - 0.3 * s), (cx - 0.3 * s, cy - 0.1 * s)], (230, 250, 255, 255))


def paint_panel(pic, w, h, name):
    fill = role_colour("panel")
    if name == "cut_in_back_2.png":
        # The boss stands behind the panel (the cut-in draws the panel over him), so between its
        # warning stripes the panel is a see-through red.
        stripe = h * 0.14
        pic.layer(lambda p: p.rect((0, stripe, w, h - stripe), (150, 10, 30, 255)), opacity=0.35)
        pic.layer(lambda p: [p.rect((0, y, w, y + 3), (255, 90, 70, 255)) for y in (stripe + 6, h - stripe - 9)],
                  opacity=0.8)
        for y0 in (0, h - stripe):
            pic.rect((0, y0, w, y0 + stripe), (25, 20, 20, 255))
            for i in range(-2, int(w / stripe) + 3):
                x = i * stripe * 1.4
                pic.poly([(x, y0), (x + stripe * 0.7, y0), (x + stripe * 0.7 + stripe, y0 + stripe), (x + stripe, y0 + stripe)],
                         (250, 200, 30, 255))
        return
    if name == "help_help.png":
        plate(pic, w, h, role_colour("text"), (150, 105, 55, 255), radius=24, bw=10)
        title, body = words.HELP_PAGE
        put_text(pic, (24, 20, w - 24, 20 + h * 0.12), title, (220, 80, 30), (120, 40, 10), o_frac=0.25)
        put_text(pic, (30, 30 + h * 0.13, w - 30, h - 24), body, (80, 45, 20), None, o_frac=0, max_k=4)
        return
    panel(pic, w, h, fill)
    if name == "main_select_frame_item.png":
        pic.layer(lambda p: p.rrect((w * 0.12, h * 0.5 - 2, w * 0.88, h * 0.5 + 2), 2, (255, 255, 255, 255)), opacity=0.3)


# --- icons ---------------------------------------------------------------------------------------
def paint_spinner(pic, w, h, n):
    cx, cy, R = w / 2, h / 2, w * 0.36
    for i in range(12):
        a = math.radians(-90 + 30 * i)
        lag = (n - 1 - i) % 12
        t = max(0.0, 1.0 - lag / 6.0)
        col = mix((90, 110, 130, 255), (255, 255, 255, 255), t)
        r = w * (0.06 + 0.035 * t)
        pic.circle((cx + R * math.cos(a), cy + R * math.sin(a)), r + 1.5, INK)
        pic.circle((cx + R * math.cos(a), cy + R * math.sin(a)), r, col)


def paint_finger(pic, w, h):
    skin = role_colour("finger")
    ol = max(2, w * 0.05)

    def hand(p, g, col):
        p.rrect((w * 0.24 - g, h * 0.03 - g, w * 0.44 + g, h * 0.62 + g), w * 0.1 + g, col)      # index finger
        p.rrect((w * 0.24 - g, h * 0.42 - g, w * 0.86 + g, h * 0.94 + g), w * 0.18 + g, col)     # fist
    hand(pic, ol, INK)
    hand(pic, 0, skin)
    # the curled fingers and the thumb across the palm
    for y in (0.5, 0.63, 0.76):
        pic.line([(w * 0.5, h * y), (w * 0.8, h * y)], shade(skin, 0.7), w * 0.035)
    pic.rrect((w * 0.12 - ol, h * 0.6 - ol, w * 0.62 + ol, h * 0.78 + ol), w * 0.09 + ol, INK)
    pic.rrect((w * 0.12, h * 0.6, w * 0.62, h * 0.78), w * 0.09, skin)
    pic.rrect((w * 0.28, h * 0.06, w * 0.4, h * 0.16), w * 0.04, (255, 235, 225, 255))


def paint_gift(pic, w, h, open_):
    red, ribbon = (220, 50, 60, 255), (255, 210, 60, 255)
    pic.rrect((w * 0.12, h * 0.4, w * 0.88, h * 0.96), w * 0.05, INK)
    pic.rect((w * 0.15, h * 0.43, w * 0.85, h * 0.93), red)
    pic.rect((w * 0.44, h * 0.43, w * 0.56, h * 0.93), ribbon)
    if open_:
        pic.layer(lambda p: p.ellipse((w * 0.1, h * 0.0, w * 0.9, h * 0.6), (255, 250, 200, 255)), opacity=0.8, blur=w * 0.05)
        lid = [(w * 0.05, h * 0.22), (w * 0.75, h * 0.02), (w * 0.8, h * 0.14), (w * 0.1, h * 0.34)]
        pic.poly(lid, red, INK, 2)
        pic.poly([(w * 0.38, h * 0.14), (w * 0.48, h * 0.11), (w * 0.53, h * 0.25), (w * 0.43, h * 0.28)], ribbon)
    else:
        pic.rrect((w * 0.06, h * 0.28, w * 0.94, h * 0.44), w * 0.04, INK)
        pic.rect((w * 0.09, h * 0.31, w * 0.91, h * 0.41), shade(red, 1.1))
        pic.rect((w * 0.44, h * 0.31, w * 0.56, h * 0.41), ribbon)
        for sx in (-1, 1):
            pic.ellipse((w * 0.5 + sx * w * 0.2 - w * 0.13, h * 0.1, w * 0.5 + sx * w * 0.2 + w * 0.13, h * 0.3),
                        ribbon, INK, 2)
        pic.circle((w * 0.5, h * 0.25), w * 0.07, ribbon, INK, 2)


def paint_item_icon(pic, w, h, up):
    """The power items. The stage map sets each item's count on its icon's lower right corner, so
    the badge sits up and to the left, clear of one or two digits."""
    fill = (225, 60, 50, 255) if up else (50, 110, 220, 255)
    r = w * 0.33
    c = (w * 0.4, h * 0.38)
    pic.circle(c, r, INK)
    pic.circle(c, r - 2.5, WHITE)
    pic.circle(c, r - w * 0.07, fill)
    pic.poly(arrow(c[0], c[1], r * 1.25, "up" if up else "down"), WHITE, shade(fill, 0.45), 1.2)


def paint_effect_icon(pic, w, h, up, n):
    fill = (235, 70, 50, 255) if up else (60, 120, 230, 255)
    grow = 1.0 - 0.06 * abs(3 - n)
    r = w / 2 * grow
    pic.circle((w / 2, h / 2), r, INK)
    pic.circle((w / 2, h / 2), r - 2.5, fill)
    off = (n - 3) * h * 0.03 * (-1 if up else 1)
    pic.poly(arrow(w / 2, h / 2 + off, r * 1.15, "up" if up else "down"), WHITE)


def paint_save(pic, w, h):
    pic.rrect((2, 2, w - 2, h - 2), w * 0.12, INK)
    pic.rrect((4, 4, w - 4, h - 4), w * 0.1, (60, 120, 200, 255))
    pic.rect((w * 0.28, h * 0.12, w * 0.72, h * 0.38), (220, 230, 240, 255))
    pic.rect((w * 0.2, h * 0.55, w * 0.8, h * 0.9), WHITE)
    pic.line([(w * 0.3, h * 0.68), (w * 0.7, h * 0.68)], (150, 150, 160, 255), 1.5)
    pic.line([(w * 0.3, h * 0.78), (w * 0.7, h * 0.78)], (150, 150, 160, 255), 1.5)


def paint_flag(pic, w, h):
    pic.line([(w * 0.22, h * 0.06), (w * 0.22, h * 0.96)], INK, w * 0.12)
    pic.line([(w * 0.22, h * 0.06), (w * 0.22, h * 0.96)], (200, 200, 210, 255), w * 0.06)
    cloth = [(w * 0.26, h * 0.08), (w * 0.95, h * 0.2), (w * 0.8, h * 0.32), (w * 0.95, h * 0.46), (w * 0.26, h * 0.52)]
    pic.poly(cloth, (220, 40, 50, 255), INK, 2)
    pic.poly(star(w * 0.55, h * 0.3, w * 0.14, w * 0.06), (255, 230, 80, 255))
    pic.ellipse((w * 0.06, h * 0.88, w * 0.38, h * 0.99), INK)


def paint_map_player(pic, w, h):
    # a map marker: the player's head in a blue pin
    blue = role_colour("player")
    pic.poly([(w * 0.2, h * 0.5), (w * 0.5, h * 0.98), (w * 0.8, h * 0.5)], INK)
    pic.circle((w / 2, h * 0.4), w * 0.42, INK)
    pic.poly([(w * 0.25, h * 0.5), (w * 0.5, h * 0.92), (w * 0.75, h * 0.5)], blue)
    pic.circle((w / 2, h * 0.4), w * 0.37, blue)
    pic.circle((w / 2, h * 0.4), w * 0.26, WHITE)
    pic.circle((w / 2, h * 0.37), w * 0.16, (70, 45, 30, 255))
    pic.ellipse((w * 0.32, h * 0.46, w * 0.68, h * 0.6), blue)


def paint_help_point(pic, w, h):
    pic.circle((w / 2, h / 2), w * 0.45, INK)
    pic.circle((w / 2, h / 2), w * 0.35, WHITE)


# --- effects ---------------------------------------------------------------------------------------
def paint_power_effect(pic, w, h, up, n):
    colour = (250, 90, 50) if up else (70, 140, 255)
    t = (n - 1) / 7.0
    fade = 1.0 if n < 6 else 1.0 - (n - 5) * 0.25
    ring_r = w * (0.2 + 0.28 * t)
    pic.layer(lambda p: p.circle((w / 2, h / 2), ring_r, (0, 0, 0, 0), colour + (255,), max(3, w * 0.05 * (1 - t) + 2)),
              opacity=0.8 * fade, blur=1)
    pic.layer(lambda p: p.circle((w / 2, h / 2), w * 0.42, colour + (255,)), opacity=0.22 * fade, blur=w * 0.08)

    def arrows(p):
        for i, x in enumerate((0.28, 0.5, 0.72)):
            phase = (t + i * 0.33) % 1.0
            y = (0.85 - 0.7 * phase) if up else (0.15 + 0.7 * phase)
            p.poly(arrow(w * x, h * y, w * 0.2, "up" if up else "down"), light(colour, 0.3)[:3] + (255,),
                   INK, 1.5)
    pic.layer(arrows, opacity=fade)
    rng = random.Random(n + (0 if up else 50))

    def sparks(p):
        for _ in range(6):
            x, y = rng.uniform(0.1, 0.9) * w, rng.uniform(0.1, 0.9) * h
            p.poly(star(x, y, w * 0.05, w * 0.018, 4, 0), (255, 255, 220, 255))
    pic.layer(sparks, opacity=fade)


def paint_burst(pic, w, h, scale, colours, rays=16, seed=1, alpha=1.0):
    cx, cy = w / 2, h / 2
    R = math.hypot(w, h) * 0.5 * scale
    rng = random.Random(seed)

    def draw(p):
        for i in range(rays):
            a0 = 2 * math.pi * i / rays + rng.uniform(-0.05, 0.05)
            a1 = a0 + 2 * math.pi / rays * 0.5
            r = R * rng.uniform(0.75, 1.0)
            p.poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)), (cx + r * math.cos(a1), cy + r * math.sin(a1))],
                   colours[0])
    pic.layer(draw, opacity=0.9 * alpha)
    glow = radial_alpha(w, h, colours[1][:3] + (255,), inner=0.15, power=0.8, peak=alpha)
    pic.paste_full(glow.resize((w, h)), 0, 0)
    pic.layer(lambda p: p.circle((cx, cy), R * 0.22, colours[2]), opacity=alpha, blur=R * 0.05)


def paint_box_flash(pic, w, h, n):
    s = [0.55, 0.8, 1.0][n - 1]
    paint_burst(pic, w, h, s, [(255, 240, 120, 255), (255, 255, 200, 255), (255, 255, 255, 255)], rays=12, seed=n,
                alpha=[1.0, 0.9, 0.7][n - 1])
    pic.layer(lambda p: p.poly(star(w / 2, h / 2, w * 0.3 * s, w * 0.1 * s, 4, 0), (255, 255, 255, 255)))


def paint_explosion(pic, w, h, n):
    """The flash: opaque, as it fills the title's see-through sky and the boss cut-in."""
    base = [(255, 140, 30, 255), (255, 200, 60, 255)][n - 1]
    pic.rect((0, 0, w, h), base)
    paint_burst(pic, w, h, [0.9, 1.2][n - 1], [(255, 230, 90, 255), (255, 250, 210, 255), (255, 255, 255, 255)],
                rays=20, seed=n)


# --- backgrounds -----------------------------------------------------------------------------------
WALL = 170  # pixels of back wall at the top of a stage background; the floor fills the rest


def motif(p, g, x0, y0, x1, y1, frame, rng):
    """The stage group's scenery in the band (x0, y0)-(x1, y1)."""
    tint = group_tint(g)
    w, h = x1 - x0, y1 - y0
    darker = shade(tint, 0.7)
    if g == 1:  # gym: windows
        for i in range(5):
            x = x0 + w * (0.05 + 0.19 * i)
            p.rect((x, y0 + h * 0.12, x + w * 0.14, y0 + h * 0.55), shade(tint, 0.6))
            p.rect((x + 4, y0 + h * 0.12 + 4, x + w * 0.14 - 4, y0 + h * 0.55 - 4), (210, 235, 250, 255))
            p.rect((x + w * 0.07 - 2, y0 + h * 0.12, x + w * 0.07 + 2, y0 + h * 0.55), shade(tint, 0.6))
    elif g == 2:  # park: trees
        for i in range(6):
            x = x0 + w * (0.08 + 0.17 * i)
            p.rect((x - 5, y0 + h * 0.45, x + 5, y0 + h * 0.8), (110, 80, 50, 255))
            p.circle((x, y0 + h * 0.38), h * 0.22, shade(tint, 0.6))
            p.circle((x - 10, y0 + h * 0.32), h * 0.1, shade(tint, 0.75))
    elif g == 3:  # beach: sun and waves
        p.circle((x0 + w * 0.82, y0 + h * 0.3), h * 0.2, (255, 240, 150, 255))
        for j in range(3):
            y = y0 + h * (0.5 + 0.12 * j)
            pts = [(x0 + i * 8, y + 6 * math.sin(i * 0.5 + frame + j)) for i in range(int(w / 8) + 2)]
            p.line(pts, (80, 160, 210, 255), 5)
    elif g == 4:  # desert: pyramids
        for i, (cxr, s) in enumerate(((0.2, 0.35), (0.45, 0.5), (0.8, 0.3))):
            cx = x0 + w * cxr
            p.poly([(cx - h * s, y1), (cx, y1 - h * s * 1.3), (cx + h * s, y1)], darker)
            p.poly([(cx, y1), (cx, y1 - h * s * 1.3), (cx + h * s, y1)], shade(tint, 0.6))
    elif g == 5:  # night town: buildings with lit windows
        for i in range(8):
            bx = x0 + w * i / 8
            top = y0 + h * (0.2 + 0.35 * rng.random())
            p.rect((bx + 2, top, bx + w / 8 - 2, y1), shade(tint, 0.55))
            for wy in range(int(top) + 8, int(y1) - 8, 16):
                for wx in (bx + 10, bx + 28, bx + 46):
                    if wx < bx + w / 8 - 12 and rng.random() < (0.55 if frame == 0 else 0.45):
                        p.rect((wx, wy, wx + 8, wy + 8), (255, 230, 130, 255))
        for _ in range(12):
            p.circle((x0 + rng.random() * w, y0 + rng.random() * h * 0.3), 1.8, (255, 255, 240, 255))
    elif g == 6:  # dojo: paper screens
        for i in range(6):
            x = x0 + w * i / 6
            p.rect((x + 3, y0 + h * 0.08, x + w / 6 - 3, y0 + h * 0.85), shade(tint, 0.5))
            p.rect((x + 8, y0 + h * 0.08 + 5, x + w / 6 - 8, y0 + h * 0.85 - 5), (245, 240, 225, 255))
            for k in range(1, 4):
                yy = y0 + h * 0.08 + k * (h * 0.77) / 4
                p.rect((x + 8, yy - 1.5, x + w / 6 - 8, yy + 1.5), shade(tint, 0.5))
            p.rect((x + w / 12 - 1.5, y0 + h * 0.1, x + w / 12 + 1.5, y0 + h * 0.83), shade(tint, 0.5))
    elif g == 7:  # cherry trees
        for i in range(5):
            x = x0 + w * (0.1 + 0.2 * i)
            p.rect((x - 5, y0 + h * 0.4, x + 5, y1), (110, 70, 60, 255))
            for k in range(5):
                p.circle((x + rng.uniform(-30, 30), y0 + h * rng.uniform(0.15, 0.45)), h * 0.12, (255, 190, 215, 255))
    elif g == 8:  # stormy hill: clouds and, on the third frame, lightning
        for i in range(5):
            x = x0 + w * (0.1 + 0.2 * i) + (frame % 2) * 10
            for k, (dx, dy, r) in enumerate(((0, 0, 0.2), (25, 5, 0.16), (-25, 8, 0.15))):
                p.circle((x + dx, y0 + h * 0.3 + dy), h * r, shade(tint, 0.6 if frame < 2 else 1.3))
        if frame == 2:
            p.poly([(x0 + w * 0.6, y0), (x0 + w * 0.55, y0 + h * 0.45), (x0 + w * 0.62, y0 + h * 0.45),
                    (x0 + w * 0.52, y1), (x0 + w * 0.68, y0 + h * 0.38), (x0 + w * 0.61, y0 + h * 0.38),
                    (x0 + w * 0.68, y0)], (255, 250, 170, 255))
    elif g == 9:  # volcano
        cx = x0 + w * 0.5
        p.poly([(cx - h * 1.2, y1), (cx - h * 0.25, y0 + h * 0.25), (cx + h * 0.25, y0 + h * 0.25), (cx + h * 1.2, y1)],
               shade(tint, 0.55))
        p.poly([(cx - h * 0.25, y0 + h * 0.25), (cx + h * 0.25, y0 + h * 0.25), (cx + h * 0.1, y0 + h * 0.45),
                (cx - h * 0.12, y0 + h * 0.55)], (240, 90, 30, 255))
        for k in range(4):
            p.circle((cx + rng.uniform(-30, 30), y0 + h * rng.uniform(0.02, 0.2) - frame * 6), 6, (250, 140, 40, 255))
    elif g == 10:  # space: stars and a planet
        for _ in range(30):
            p.circle((x0 + rng.random() * w, y0 + rng.random() * h), rng.uniform(1, 2.5), (255, 255, 255, 255))
        p.circle((x0 + w * 0.2, y0 + h * 0.4), h * 0.25, (200, 140, 90, 255))
        p.ellipse((x0 + w * 0.2 - h * 0.45, y0 + h * 0.36, x0 + w * 0.2 + h * 0.45, y0 + h * 0.46), (0, 0, 0, 0),
                  (240, 220, 170, 255), 3)


def crowd(p, x0, y0, x1, y1, base, frame, rng):
    """Rows of spectators' heads; they bob from frame to frame."""
    cols = [(250, 200, 160), (90, 60, 40), (240, 220, 90), (200, 90, 80), (80, 120, 200)]
    for row in range(2):
        y = y1 - (row + 0.5) * (y1 - y0) / 2
        n = 14
        for i in range(n):
            x = x0 + (i + 0.5 + 0.5 * row) * (x1 - x0) / n
            bob = ((i + row + frame) % 2) * 5
            p.ellipse((x - 16, y - 6 - bob, x + 16, y + 28), shade(base, 0.55))
            p.circle((x, y - 14 - bob), 10, rgba(cols[(i * 3 + row) % len(cols)]))


def paint_stage_background(pic, w, h, g, frame):
    tint = group_tint(g)
    rng = random.Random(g * 100 + 7)
    pic.rect((0, 0, w, h), tint)                                  # the wall: the group's hue
    floor = shade(tint, 0.82)
    pic.rect((0, WALL, w, h), floor)                              # the floor, a shade darker
    for y in range(WALL + 40, h, 56):                             # floor boards
        pic.rect((0, y, w, y + 3), shade(tint, 0.74))
        off = (y // 56) % 2 * 80
        for x in range(off, w, 160):
            pic.rect((x, y - 53, x + 3, y), shade(tint, 0.76))
    pic.rect((0, WALL - 8, w, WALL), shade(tint, 0.6))            # skirting
    pic.layer(lambda p: motif(p, g, 0, 0, w, WALL - 50, frame, random.Random(g * 10 + frame)))
    pic.layer(lambda p: crowd(p, 0, WALL - 62, w, WALL - 8, tint, frame, rng))


def paint_backdrop(pic, w, h, name):
    if name == "title_back_3.png":
        # A sky whose rays are cut out: the title's looping flash, behind the background, shines
        # through them.
        top, bottom = (70, 160, 235, 255), (170, 225, 250, 255)
        pic.paste_full(vertical_gradient(w, h, top, bottom), 0, 0)
        cut = Image.new("L", (w, h), 255)
        from PIL import ImageDraw
        draw = ImageDraw.Draw(cut)
        cx, cy = w / 2, h * 0.22
        for i in range(18):
            a0, a1 = 2 * math.pi * i / 18, 2 * math.pi * (i + 0.42) / 18
            R = h * 1.2
            draw.polygon([(cx, cy), (cx + R * math.cos(a0), cy + R * math.sin(a0)),
                          (cx + R * math.cos(a1), cy + R * math.sin(a1))], fill=0)
        draw.ellipse((cx - w * 0.12, cy - w * 0.12, cx + w * 0.12, cy + w * 0.12), fill=0)
        from PIL import ImageChops, ImageFilter
        cut = cut.filter(ImageFilter.GaussianBlur(1.2))
        pic.im.putalpha(ImageChops.multiply(pic.im.getchannel("A"), cut.resize(pic.im.size)))
        pic.layer(lambda p: [p.circle((w * x, h * y), r, (255, 250, 235, 255), (210, 130, 50, 255), 3)
                             for x, y, r in ((0.12, 0.45, 18), (0.88, 0.38, 14), (0.2, 0.75, 12), (0.82, 0.68, 20))])
    elif name == "ending_back.png":
        pic.paste_full(vertical_gradient(w, h, (250, 190, 80, 255), (240, 120, 60, 255)), 0, 0)
        rng = random.Random(5)

        def confetti(p):
            for _ in range(90):
                x, y = rng.random() * w, rng.random() * h
                c = rgba([(255, 255, 255), (230, 60, 80), (60, 150, 230), (255, 230, 80), (90, 200, 120)][rng.randrange(5)])
                a = rng.random() * math.pi
                p.poly([(x + 8 * math.cos(a), y + 8 * math.sin(a)), (x + 4 * math.cos(a + 1.8), y + 4 * math.sin(a + 1.8)),
                        (x - 8 * math.cos(a), y - 8 * math.sin(a)), (x - 4 * math.cos(a + 1.8), y - 4 * math.sin(a + 1.8))], c)
        pic.layer(confetti, opacity=0.8)
    elif name == "help_back.png":
        base = role_colour("background")
        pic.rect((0, 0, w, h), base)
        for x in range(0, w, 40):
            pic.rect((x, 0, x + 2, h), shade(base, 0.9))
        for y in range(0, h, 40):
            pic.rect((0, y, w, y + 2), shade(base, 0.9))
    elif name == "opening_background.png":
        pic.paste_full(vertical_gradient(w, h, (20, 20, 60, 255), (70, 20, 80, 255)), 0, 0)

        def lines(p):
            rng = random.Random(3)
            for _ in range(40):
                y = rng.random() * h
                x = rng.random() * w
                p.line([(x, y), (x + rng.uniform(80, 240), y)], (255, 255, 255, 255), rng.uniform(1.5, 4))
        pic.layer(lines, opacity=0.25)


# --- map pieces and overlays ------------------------------------------------------------------------
def paint_map_piece(pic, w, h, g, frame):
    tint = group_tint(g)
    ground = light(tint, 0.18)
    pic.rect((0, 0, w, h), ground)
    rng = random.Random(400 + g)
    # the road the stage buttons sit on, straight down the middle (the buttons stand on the
    # middle line at every icon scale)
    pic.rect((w / 2 - 62, 0, w / 2 + 62, h), shade(tint, 0.55))
    pic.rect((w / 2 - 54, 0, w / 2 + 54, h), (240, 225, 175, 255))
    for y in range(0, h, 36):
        pic.circle((w / 2 + rng.uniform(-40, 40), y + rng.uniform(0, 20)), 3, (215, 195, 140, 255))
    for y in range(10, h, 60):
        pic.rrect((w / 2 - 4, y, w / 2 + 4, y + 30), 4, (255, 245, 215, 255))
    # scenery on both sides
    for k in range(16):
        side = -1 if k % 2 == 0 else 1
        y = (k + 0.5) * h / 16 + rng.uniform(-20, 20)
        x = w / 2 + side * rng.uniform(140, 270)
        kind = g
        s = rng.uniform(0.8, 1.2)
        if kind in (2, 7):   # trees, blossoms
            pic.rect((x - 5 * s, y, x + 5 * s, y + 34 * s), (110, 80, 50, 255))
            pic.circle((x, y - 5), 28 * s, (255, 190, 215, 255) if kind == 7 else shade(tint, 0.6))
        elif kind == 3:      # palm and water
            pic.ellipse((x - 40 * s, y - 12 * s, x + 40 * s, y + 12 * s), (90, 170, 220, 255))
        elif kind == 4:      # cactus
            pic.rrect((x - 8 * s, y - 30 * s, x + 8 * s, y + 30 * s), 8 * s, (90, 150, 80, 255))
            pic.rrect((x - 26 * s, y - 10 * s, x - 8 * s, y + 2 * s), 6 * s, (90, 150, 80, 255))
        elif kind == 5:      # houses
            pic.rect((x - 24 * s, y - 20 * s, x + 24 * s, y + 24 * s), shade(tint, 0.55))
            pic.rect((x - 8 * s, y - 6 * s, x + 8 * s, y + 8 * s), (255, 230, 130, 255))
        elif kind == 6:      # stone lanterns
            pic.rect((x - 10 * s, y - 24 * s, x + 10 * s, y + 24 * s), (170, 170, 170, 255))
            pic.rect((x - 20 * s, y - 30 * s, x + 20 * s, y - 20 * s), (140, 140, 140, 255))
        elif kind == 8:      # rocks; frame 2 lights them with the storm
            pic.ellipse((x - 30 * s, y - 18 * s, x + 30 * s, y + 18 * s), shade(tint, 0.55 if frame == 0 else 0.9))
        elif kind == 9:      # lava pools
            pic.ellipse((x - 34 * s, y - 14 * s, x + 34 * s, y + 14 * s), (240, 110, 40, 255))
        elif kind == 10:     # stars
            pic.poly(star(x, y, 20 * s, 8 * s), (255, 245, 190, 255))
        else:                # gym: cones
            pic.poly([(x - 16 * s, y + 20 * s), (x, y - 22 * s), (x + 16 * s, y + 20 * s)], (245, 140, 40, 255))
    # a faint seam at the top edge, where the next piece starts
    pic.rect((0, 0, w, 3), shade(ground, 0.85))


def paint_overlay(pic, w, h, name):
    if name == "select_back_dark_1.png":
        # dark above, fading out towards its bottom edge, which sits over the last reached piece
        g = Image.linear_gradient("L").resize((1, 240)).resize((w, 240))
        a = Image.new("L", (w, h), 200)
        a.paste(g.transpose(Image.FLIP_TOP_BOTTOM).point(lambda v: int(v * 200 / 255)), (0, h - 240))
        im = Image.new("RGBA", (w, h), (10, 10, 30, 255))
        im.putalpha(a)
        pic.paste_full(im, 0, 0)
    elif name == "select_back_dark_2.png":
        pic.rect((0, 0, w, h), (10, 10, 30, 200))
    else:
        pic.rect((0, 0, w, h), rgba(manifest.ROLES["overlay"]))


# --- portraits ---------------------------------------------------------------------------------------
def paint_portrait(pic, w, h, name):
    m = re.match(r"(opening_enemy|ending_cutin)_(\d+)\.png", name)
    kind, g = m.group(1), int(m.group(2))
    c = opponent_colour(g)
    if kind == "opening_enemy":
        # a slanted band in the opponent's colour, with speed lines and his face
        pic.poly([(0, h * 0.12), (w, 0), (w, h * 0.88), (0, h)], shade(c, 0.45))
        pic.poly([(0, h * 0.18), (w, h * 0.06), (w, h * 0.82), (0, h * 0.94)], c)
        rng = random.Random(g)

        def speed(p):
            for _ in range(14):
                y = rng.uniform(0.15, 0.85) * h
                x = rng.uniform(0, w * 0.6)
                p.line([(x, y), (x + rng.uniform(60, 200), y - 20)], (255, 255, 255, 255), rng.uniform(2, 5))
        pic.layer(speed, opacity=0.35)
        left = g % 2 == 0
        cx = w * (0.3 if left else 0.7)

        def face(p):
            bust(p, cx, h * 0.5, h * 0.23, c, boss=True, level=4 if g != 9 else 3, face="grin")
        pic.layer(face)
        put_text(pic, (w * (0.55 if left else 0.05), h * 0.55, w * (0.95 if left else 0.45), h * 0.85),
                 "ボス%s" % "０１２３４５６７８９"[g] if g < 10 else "ラスボス", WHITE, shade(c, 0.3), o_frac=0.3)
    else:
        pic.circle((w / 2, h / 2), w / 2, INK)
        pic.circle((w / 2, h / 2), w / 2 - 5, light(c, 0.55))
        pic.layer(lambda p: bust(p, w / 2, h * 0.42, w * 0.2, c, boss=True, level=4, face="ko"))
        mask = Image.new("L", pic.im.size, 0)
        from PIL import ImageDraw
        ImageDraw.Draw(mask).ellipse([0, 0, pic.im.size[0] - 1, pic.im.size[1] - 1], fill=255)
        pic.im.putalpha(Image.composite(pic.im.getchannel("A"), Image.new("L", pic.im.size, 0), mask))
        # the "beaten" stamp
        sw, sh = w * 0.62, h * 0.2
        pic.rrect(((w - sw) / 2, h * 0.68, (w + sw) / 2, h * 0.68 + sh), sh * 0.25, (200, 20, 30, 255), WHITE, 4)
        put_text(pic, ((w - sw) / 2 + 8, h * 0.68 + 6, (w + sw) / 2 - 8, h * 0.68 + sh - 6), "ＫＯ！", WHITE,
                 (120, 0, 10), o_frac=0.2)


# --- dispatch ------------------------------------------------------------------------------------------
def paint_frame(name, w, h, role):
    """Returns the frame `name` as a w x h RGBA image (pixels)."""
    kind, _, group = role.partition(":")
    pic = Pic(w, h)
    if kind == "table":
        paint_table(pic, w, h)
    elif kind == "zone" and name.startswith("main_table_target_"):
        paint_zone(pic, w, h, int(name[-5]))
    elif name == "main_enemy_hp_gauge_2.png":
        paint_hp_bar(pic, w, h)
    elif name == "main_enemy_hp_gauge_1.png":
        pic.rrect((0, 0, w, h), h * 0.45, (235, 235, 240, 255))
        pic.rrect((3, 3, w - 3, h - 3), h * 0.4, (35, 30, 45, 255))
    elif kind == "line":
        paint_line(pic, w, h)
    elif kind == "ball":
        paint_ball(pic, w, h)
    elif kind == "shadow":
        return shadow_image(w, h)
    elif name.startswith("main_ball_effect_"):
        paint_ball_effect(pic, w, h, int(name[-5]))
    elif name.startswith("main_aura_"):
        paint_aura(pic, w, h, int(name[-5]), (150, 50, 220))
    elif name == "main_effect_player.png":
        paint_aura(pic, w, h, 1, role_colour("aura")[:3], rising=False)
    elif kind == "player" and name.startswith("main_player_"):
        paint_player(pic, w, h, name)
    elif name == "main_select_player.png":
        paint_map_player(pic, w, h)
    elif name.startswith("main_enemy_hp_icon_"):
        g, l = map(int, re.findall(r"\d+", name))
        paint_face_icon(pic, w, h, g, l, l == 5, light(opponent_colour(g), 0.6))
    elif name.startswith("main_select_enemy_"):
        g = int(re.findall(r"\d+", name)[0])
        paint_face_icon(pic, w, h, g, 4, True, (255, 230, 120, 255))
    elif kind == "opponent":
        paint_opponent(pic, w, h, name)
    elif name.startswith("main_back_"):
        g, frame = map(int, re.findall(r"\d+", name))
        paint_stage_background(pic, w, h, g, frame - 1)
    elif kind == "background":
        paint_backdrop(pic, w, h, name)
    elif name.startswith("main_select_stage_"):
        paint_stage_button(pic, w, h, name)
    elif kind in ("button", "hud") and (name.startswith(("title_btn_", "ending_btn_", "help_btn_", "main_btn_pause"))
                                        and name not in words.TEXTS):
        fill = role_colour("hud") if kind == "hud" else role_colour("button")
        paint_round_button(pic, w, h, name, fill)
    elif kind in ("button", "hud"):
        paint_text_button(pic, w, h, name, role_colour(kind))
    elif name == "title_title.png":
        paint_title_logo(pic, w, h)
    elif name in ("main_result_win.png", "main_result_lose.png"):
        paint_result_title(pic, w, h, name)
    elif name in ("main_result_5get.png", "main_result_1get.png"):
        paint_reward(pic, w, h, name)
    elif name == "main_result_frame_diamond.png":
        paint_diamond_frame(pic, w, h)
    elif kind == "text" and (name in LOGO_STYLES or name.startswith("cut_in_text")):
        paint_logo(pic, w, h, name)
    elif kind == "text":
        paint_text_plate(pic, w, h, name)
    elif kind == "panel":
        paint_panel(pic, w, h, name)
    elif name.startswith("loading_gage_"):
        paint_spinner(pic, w, h, int(re.findall(r"\d+", name)[0]))
    elif kind == "finger":
        paint_finger(pic, w, h)
    elif name in ("chanse_box_1.png", "chanse_box_2.png"):
        paint_gift(pic, w, h, name.endswith("2.png"))
    elif name.startswith("chanse_box_flash_"):
        paint_box_flash(pic, w, h, int(name[-5]))
    elif name.startswith("main_select_frame_item_icon_"):
        paint_item_icon(pic, w, h, name.endswith("2.png"))
    elif name.startswith(("main_ef_icon_up_", "main_ef_icon_down_")):
        paint_effect_icon(pic, w, h, "_up_" in name, int(re.findall(r"\d+", name)[0]))
    elif name.startswith(("main_ef_up_", "main_ef_down_")):
        paint_power_effect(pic, w, h, "_up_" in name, int(re.findall(r"\d+", name)[0]))
    elif name == "main_select_save.png":
        paint_save(pic, w, h)
    elif name == "main_select_flag.png":
        paint_flag(pic, w, h)
    elif name == "help_point.png":
        paint_help_point(pic, w, h)
    elif name.startswith("cut_in_back_1_"):
        paint_explosion(pic, w, h, int(name[-5]))
    elif name == "opening_enemy_10_flash.png":
        paint_burst(pic, w, h, 0.9, [(255, 255, 200, 255), (255, 255, 255, 255), (255, 255, 255, 255)], rays=24, seed=10)
    elif kind == "portrait":
        paint_portrait(pic, w, h, name)
    elif kind == "map":
        nums = list(map(int, re.findall(r"\d+", name)))
        paint_map_piece(pic, w, h, nums[0], nums[1] - 1 if len(nums) > 1 else 0)
    elif kind == "overlay":
        paint_overlay(pic, w, h, name)
    else:
        raise ValueError("no painter for %s (%s)" % (name, role))
    return pic.image()
