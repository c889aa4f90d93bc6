"""The player and the opponents: a cartoon figure with a bat, posed per animation frame.

The player is seen from behind (he stands at the near end of the table), the opponents from the
front. A pose gives hand positions and body offsets in units u = frame height / 10; the arms bend
at an elbow found from the hand position, so every pose reads as a person holding a bat.
"""
import math

from paint import INK, Pic, dark, light

SKIN = (250, 205, 165)
BLADE = (205, 40, 45)
HANDLE = (215, 165, 100)
SHOE = (245, 245, 245)


class Pose:
    def __init__(self, bat=(1.6, 1.0), other=(-1.2, 1.7), bat_dir=60, dx=0.0, jump=0.0, lean=0.0,
                 step=(0.0, 0.0), lift=(0.0, 0.0), crouch=0.0, head=0.0, mouth="smile"):
        self.bat, self.other, self.bat_dir = bat, other, bat_dir
        self.dx, self.jump, self.lean, self.step, self.lift = dx, jump, lean, step, lift
        self.crouch, self.head, self.mouth = crouch, head, mouth


def _rot(v, a):
    c, s = math.cos(a), math.sin(a)
    return (v[0] * c - v[1] * s, v[0] * s + v[1] * c)


def _add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def _elbow(shoulder, hand, length, outward):
    """The elbow of an arm of two segments of `length` reaching from shoulder to hand, bent
    towards the side `outward` (+1 right, -1 left)."""
    dx, dy = hand[0] - shoulder[0], hand[1] - shoulder[1]
    d = math.hypot(dx, dy)
    if d < 1e-6:
        return shoulder
    if d >= 2 * length:
        return ((shoulder[0] + hand[0]) / 2, (shoulder[1] + hand[1]) / 2)
    h = math.sqrt(length * length - (d / 2) ** 2)
    mx, my = (shoulder[0] + hand[0]) / 2, (shoulder[1] + hand[1]) / 2
    nx, ny = -dy / d, dx / d
    if nx * outward < 0 or (abs(nx) < 1e-6 and ny < 0):
        nx, ny = -nx, -ny
    return (mx + nx * h, my + ny * h)


def _layout(w, h, pose, front, u, shift=0.0, lower=0.0, inward=0.0):
    """Joint positions of the pose; shift lowers the whole figure (taken from its jump), lower
    lowers raised hands and inward pulls the bat towards the body, to keep it inside the frame."""
    g = {}
    cx = w / 2 + pose.dx * u
    ground = h - 0.3 * u - pose.jump * u + shift
    g["ground"] = ground
    hip = (cx, ground - (2.3 - pose.crouch) * u)
    lean = math.radians(pose.lean)
    neck = _add(hip, _rot((0, -2.4 * u), lean))
    head_c = _add(neck, _rot((0, -1.0 * u), lean + math.radians(pose.head)))
    head_c = (head_c[0], head_c[1] + pose.head * 0.012 * u)
    sh_r = _add(neck, _rot((0.95 * u, 0.25 * u), lean))
    sh_l = _add(neck, _rot((-0.95 * u, 0.25 * u), lean))
    # The bat hand is on the screen's right for the player (his right hand, seen from behind) and
    # on the screen's left for an opponent (his right hand, seen from the front).
    side = -1 if front else 1
    bat_sh, other_sh = (sh_l, sh_r) if front else (sh_r, sh_l)
    bat_hand = _add(bat_sh, (pose.bat[0] * u * side - inward * side, pose.bat[1] * u))
    other_hand = _add(other_sh, (pose.other[0] * u * side, pose.other[1] * u))
    if lower:
        if bat_hand[1] < neck[1]:
            bat_hand = (bat_hand[0], bat_hand[1] + lower)
        if other_hand[1] < neck[1]:
            other_hand = (other_hand[0], other_hand[1] + lower)
    arm_len = 0.95 * u
    # Bat: the direction is in degrees, 0 pointing right on the screen for the player (mirrored
    # for an opponent), measured clockwise.
    a = math.radians(pose.bat_dir)
    bdir = (math.cos(a) * side, math.sin(a))
    g.update(cx=cx, hip=hip, lean=lean, neck=neck, head_c=head_c, side=side, bat_sh=bat_sh, other_sh=other_sh,
             bat_hand=bat_hand, other_hand=other_hand,
             bat_elbow=_elbow(bat_sh, bat_hand, arm_len, side),
             other_elbow=_elbow(other_sh, other_hand, arm_len, -side),
             handle_end=_add(bat_hand, (bdir[0] * 0.45 * u, bdir[1] * 0.45 * u)),
             blade_c=_add(bat_hand, (bdir[0] * 1.05 * u, bdir[1] * 1.05 * u)), blade_r=0.62 * u)
    feet = []
    for i, sx in enumerate((-1, 1)):
        hipj = (hip[0] + sx * 0.45 * u, hip[1])
        foot = (cx + sx * (0.55 + pose.crouch * 0.3) * u + pose.step[i] * u, ground - pose.lift[i] * u)
        feet.append((hipj, _elbow(hipj, foot, 1.2 * u, sx), foot))
    g["feet"] = feet
    return g


def _fit(w, h, pose, front, u, margin):
    """A layout of the pose that stays inside the frame."""
    shift = lower = inward = 0.0
    for _ in range(8):
        g = _layout(w, h, pose, front, u, shift, lower, inward)
        bx, by = g["blade_c"]
        r = g["blade_r"] + margin
        top = min(by - r, g["head_c"][1] - 0.95 * u - margin, g["other_hand"][1] - 0.3 * u - margin,
                  g["bat_hand"][1] - 0.3 * u - margin)
        if front:
            top = min(top, g["head_c"][1] - 1.85 * u - margin)  # room for a crown
        over_x = max(bx + r - w, -(bx - r), 0.0)
        if top >= 0 and over_x <= 0:
            return g
        if top < 0:
            room = pose.jump * u - shift
            step = min(-top, max(0.0, room))
            shift += step
            lower += -top - step
        if over_x > 0:
            inward += over_x
    return g


def draw_figure(pic, w, h, shirt, pose, front, level=0, boss=False, number=None):
    """Draws the figure into pic (w x h frame pixels)."""
    u = h / 8.4
    ol = max(2.0, u * 0.14)  # outline width
    shorts = dark(shirt, 0.45)
    hair = (70, 45, 30) if not front else dark(shirt, 0.7)
    g = _fit(w, h, pose, front, u, ol + 1)
    hip, lean, neck, head_c = g["hip"], g["lean"], g["neck"], g["head_c"]
    bat_sh, other_sh, bat_hand, other_hand = g["bat_sh"], g["other_sh"], g["bat_hand"], g["other_hand"]
    bat_elbow, other_elbow, handle_end, blade_c, blade_r = (g["bat_elbow"], g["other_elbow"], g["handle_end"],
                                                            g["blade_c"], g["blade_r"])
    feet = g["feet"]

    def body(p, grow):
        g = grow
        # legs
        for hipj, knee, foot in feet:
            p.line([hipj, knee, foot], SKIN if not g else INK, 0.55 * u + 2 * g)
            p.ellipse((foot[0] - 0.42 * u - g, foot[1] - 0.28 * u - g, foot[0] + 0.42 * u + g, foot[1] + 0.18 * u + g),
                      SHOE if not g else INK)
        # shorts
        sh_pts = [_add(hip, _rot((-0.85 * u - g, -0.5 * u - g), lean)), _add(hip, _rot((0.85 * u + g, -0.5 * u - g), lean)),
                  _add(hip, _rot((0.95 * u + g, 0.55 * u + g), lean)), _add(hip, _rot((-0.95 * u - g, 0.55 * u + g), lean))]
        p.poly(sh_pts, shorts if not g else INK)
        # torso
        t_pts = [_add(neck, _rot((-1.05 * u - g, 0.1 * u - g), lean)), _add(neck, _rot((1.05 * u + g, 0.1 * u - g), lean)),
                 _add(hip, _rot((0.85 * u + g, -0.3 * u), lean)), _add(hip, _rot((-0.85 * u - g, -0.3 * u), lean))]
        p.poly(t_pts, shirt if not g else INK)
        p.circle(_add(neck, _rot((-0.75 * u, 0.35 * u), lean)), 0.45 * u + g, shirt if not g else INK)
        p.circle(_add(neck, _rot((0.75 * u, 0.35 * u), lean)), 0.45 * u + g, shirt if not g else INK)
        # arms
        p.line([other_sh, other_elbow, other_hand], SKIN if not g else INK, 0.45 * u + 2 * g)
        p.circle(other_hand, 0.27 * u + g, SKIN if not g else INK)
        # head
        p.circle(head_c, 0.95 * u + g, (SKIN if front else hair) if not g else INK)
        # bat arm and bat above the body
        p.line([bat_hand, handle_end], HANDLE if not g else INK, 0.3 * u + 2 * g)
        p.circle(blade_c, blade_r + g, BLADE if not g else INK)
        p.line([bat_sh, bat_elbow, bat_hand], SKIN if not g else INK, 0.45 * u + 2 * g)
        p.circle(bat_hand, 0.28 * u + g, SKIN if not g else INK)

    # Silhouette outline first, then the parts.
    body(pic, ol)
    body(pic, 0)
    # Details: sleeves, shirt stripe or number, face or hair, blade rubber shine.
    for s_, e_ in ((bat_sh, bat_elbow), (other_sh, other_elbow)):
        mid = ((s_[0] * 2 + e_[0]) / 3, (s_[1] * 2 + e_[1]) / 3)
        pic.line([s_, mid], shirt, 0.55 * u)
    pic.circle(blade_c, blade_r * 0.82, light(BLADE, 0.12))
    pic.circle((blade_c[0] - blade_r * 0.3, blade_c[1] - blade_r * 0.3), blade_r * 0.22, light(BLADE, 0.45))
    stripe_y = 0.9 * u
    a0 = _add(neck, _rot((-1.0 * u, stripe_y), lean))
    a1 = _add(neck, _rot((1.0 * u, stripe_y), lean))
    pic.line([a0, a1], light(shirt, 0.55), 0.22 * u)
    if front:
        fx, fy = head_c
        hair_top = [(fx - 0.98 * u, fy - 0.05 * u), (fx - 0.8 * u, fy - 0.75 * u), (fx, fy - 1.02 * u),
                    (fx + 0.8 * u, fy - 0.75 * u), (fx + 0.98 * u, fy - 0.05 * u), (fx + 0.5 * u, fy - 0.45 * u),
                    (fx - 0.5 * u, fy - 0.45 * u)]
        pic.poly(hair_top, hair)
        ey = fy + 0.05 * u + pose.head * 0.01 * u
        for ex in (-0.36, 0.36):
            pic.ellipse((fx + ex * u - 0.13 * u, ey - 0.2 * u, fx + ex * u + 0.13 * u, ey + 0.16 * u), INK)
        if pose.mouth == "smile":
            pic.arc((fx - 0.38 * u, fy + 0.05 * u, fx + 0.38 * u, fy + 0.6 * u), 20, 160, INK, 0.12 * u)
        elif pose.mouth == "frown":
            pic.arc((fx - 0.34 * u, fy + 0.42 * u, fx + 0.34 * u, fy + 0.85 * u), 200, 340, INK, 0.12 * u)
        elif pose.mouth == "open":
            pic.ellipse((fx - 0.22 * u, fy + 0.35 * u, fx + 0.22 * u, fy + 0.7 * u), (120, 30, 40))
        else:
            pic.line([(fx - 0.25 * u, fy + 0.5 * u), (fx + 0.25 * u, fy + 0.5 * u)], INK, 0.12 * u)
        if level >= 2:  # headband
            band = (245, 245, 245) if level < 4 else (250, 210, 60)
            pic.line([(fx - 0.93 * u, fy - 0.35 * u), (fx + 0.93 * u, fy - 0.35 * u)], band, 0.22 * u)
        if boss:  # crown
            cy = fy - 1.0 * u
            crown = [(fx - 0.7 * u, cy + 0.1 * u), (fx - 0.75 * u, cy - 0.55 * u), (fx - 0.35 * u, cy - 0.2 * u),
                     (fx, cy - 0.7 * u), (fx + 0.35 * u, cy - 0.2 * u), (fx + 0.75 * u, cy - 0.55 * u),
                     (fx + 0.7 * u, cy + 0.1 * u)]
            pic.poly(crown, INK)
            inner = [(x, y + 0.08 * u) for x, y in crown]
            pic.poly([(x * 0.92 + fx * 0.08, y) for x, y in inner], (250, 205, 50))
        if number is not None:
            from paint import put_text
            nc = _add(neck, _rot((0, 1.5 * u), lean))
            put_text(pic, (nc[0] - 0.75 * u, nc[1] - 0.6 * u, nc[0] + 0.75 * u, nc[1] + 0.6 * u), str(number),
                     (255, 255, 255), INK, o_frac=0.12)
    else:
        # ears and a little hair shine, seen from behind
        hx, hy = head_c
        for ex in (-1, 1):
            pic.circle((hx + ex * 0.93 * u, hy + 0.12 * u), 0.2 * u, SKIN)
        pic.arc((hx - 0.6 * u, hy - 0.7 * u, hx + 0.6 * u, hy + 0.3 * u), 200, 300, light(hair, 0.35), 0.12 * u)
        if number is not None:
            from paint import put_text
            nc = _add(neck, _rot((0, 1.5 * u), lean))
            put_text(pic, (nc[0] - 0.6 * u, nc[1] - 0.45 * u, nc[0] + 0.6 * u, nc[1] + 0.45 * u), str(number),
                     (255, 255, 255), INK, o_frac=0.12)


# --- poses --------------------------------------------------------------------------------------
STAY = [Pose(), Pose(jump=0.06, crouch=0.08, bat=(1.6, 0.9))]
WIN = [Pose(bat=(0.5, -1.9), bat_dir=-80, other=(-0.5, -1.9), mouth="open"),
       Pose(bat=(0.6, -2.0), bat_dir=-75, other=(-0.6, -2.0), jump=0.35, lift=(0.2, 0.2), mouth="open")]
LOSE = [Pose(bat=(0.5, 1.9), bat_dir=100, other=(-0.4, 1.9), head=18, lean=4, mouth="frown", crouch=0.15),
        Pose(bat=(0.4, 1.7), bat_dir=120, other=(-0.3, 1.7), head=25, lean=8, mouth="frown", crouch=0.5)]
MOVE = [Pose(dx=0.0, lean=-8, step=(-0.5, 0.45), lift=(0.0, 0.3), bat=(1.4, 1.0)),
        Pose(dx=-0.1, lean=-10, step=(-0.2, 0.1), lift=(0.25, 0.0), jump=0.1, bat=(1.4, 0.9)),
        Pose(dx=-0.2, lean=-8, step=(0.45, -0.5), lift=(0.3, 0.0), bat=(1.4, 1.0)),
        Pose(dx=-0.1, lean=-10, step=(0.1, -0.2), lift=(0.0, 0.25), jump=0.1, bat=(1.4, 0.9))]
# Forehand (bat side) and backhand (across the body).
SHOT_FORE = [Pose(bat=(2.0, 0.9), bat_dir=20, lean=6, crouch=0.15, mouth="line"),
             Pose(bat=(1.7, -0.4), bat_dir=-40, lean=2, mouth="open"),
             Pose(bat=(0.3, -1.4), bat_dir=-100, lean=-6, mouth="open"),
             Pose(bat=(-0.7, -1.0), bat_dir=-150, lean=-8, mouth="smile")]
SHOT_BACK = [Pose(bat=(-0.9, 1.0), bat_dir=160, lean=-6, crouch=0.15, other=(-1.5, 1.3), mouth="line"),
             Pose(bat=(-0.6, 0.0), bat_dir=-160, lean=-2, other=(-1.5, 1.0), mouth="open"),
             Pose(bat=(0.6, -0.7), bat_dir=-60, lean=4, other=(-1.4, 1.2), mouth="open"),
             Pose(bat=(1.5, -0.5), bat_dir=-20, lean=6, other=(-1.3, 1.4), mouth="smile")]
SMASH = [Pose(bat=(1.7, 1.2), bat_dir=40, crouch=0.35, lean=4, mouth="line"),
         Pose(bat=(1.9, 0.6), bat_dir=10, crouch=0.6, lean=6, mouth="line"),
         Pose(bat=(1.6, -1.2), bat_dir=-60, jump=0.5, lift=(0.3, 0.3), mouth="line"),
         Pose(bat=(1.0, -2.0), bat_dir=-100, jump=0.9, lift=(0.4, 0.4), other=(-0.9, -1.6), mouth="line"),
         Pose(bat=(0.5, -2.1), bat_dir=-140, jump=1.0, lift=(0.45, 0.45), other=(-0.9, -1.6), lean=-4, mouth="open"),
         Pose(bat=(0.2, -0.8), bat_dir=150, jump=0.8, lift=(0.4, 0.4), other=(-1.2, 0.0), lean=-8, mouth="open"),
         Pose(bat=(-0.4, 0.9), bat_dir=120, jump=0.4, lift=(0.2, 0.2), other=(-1.4, 0.6), lean=-10, mouth="open"),
         Pose(bat=(-0.5, 1.2), bat_dir=120, crouch=0.4, lean=-6, mouth="smile"),
         Pose(bat=(1.3, 1.1), bat_dir=60, crouch=0.1, mouth="smile")]


def player_pose(name):
    """main_player_<pose>_<n>.png -> Pose"""
    base = name[len("main_player_"):-len(".png")]
    pose, n = base.rsplit("_", 1)
    n = int(n) - 1
    table = {"stay": STAY, "win": WIN, "lose": LOSE, "move_l": MOVE, "shot_r": SHOT_FORE, "shot_l": SHOT_BACK,
             "smash": SMASH}[pose]
    return table[n % len(table)]


def opponent_pose(pose, n, count):
    if pose == "stay":
        return STAY[(n - 1) % 2]
    if pose == "win":
        return WIN[(n - 1) % 2]
    if pose == "lose":
        return LOSE[(n - 1) % 2]
    if pose == "move":
        return MOVE[(n - 1) % len(MOVE)]
    # Three-frame strokes: back swing, contact, follow-through. The opponent's left stroke is his
    # forehand (his bat hand is on the screen's left).
    table = SHOT_FORE if pose == "shot_l" else SHOT_BACK
    return table[[0, 1, 3][n - 1]]


def figure_pic(w, h, shirt, pose, front, level=0, boss=False, number=None):
    pic = Pic(w, h)
    draw_figure(pic, w, h, shirt, pose, front, level, boss, number)
    return pic
