"""The 50 story stages: opponent hit points, the opponent's shot list and each shot's speed factor.

Design rules (tune the tables below, then re-run generate.py):

- Ten groups of five stages. Each group brings two new flight patterns (NEW_PATTERNS); its
  first stage shows the first one only now and then, the second leans on it, the third brings in
  the second, the fourth mixes both, and the fifth is the boss, which plays the group's patterns
  most of the time together with everything learnt before.
- Stage 1 runs as the tutorial: plain shots only, slow, few hit points.
- Hit points rise with the group and the stage; a boss has about 1.6 times the points of the
  stage before it.
- The speed factor multiplies every flight's duration, so smaller is faster. It falls from 1.15
  in group 1 to 0.70 in group 10, a little per stage, with an extra push for bosses; every fourth
  shot is a quicker "push" shot, and split shots (with look-alike balls) get a little more time.
- Shot lists open with a plain shot as a warm-up and never repeat a special pattern twice in a
  row; a boss list is longer, so its pattern mix shows before the list starts over.
- scale_list (read only by the tap-timing layer) is the vertical scale of the target zones per
  shot: narrower zones in later groups and on bosses.
"""
import os
import random

PLAIN = "FlyTypeNormal"  # not a special name: the story layers fly the plain flight for it

NEW_PATTERNS = [
    ("FlyTypeFast", "FlyTypeCurve"),                  # 1-5
    ("FlyTypeSlider", "FlyTypeSpin"),                 # 6-10
    ("FlyTypeZigZag", "FlyTypePause"),                # 11-15
    ("FlyTypeN", "FlyTypeNumber7"),                   # 16-20
    ("FlyTypeZoomIn", "FlyTypeBackSpin"),             # 21-25
    ("FlyTypeSeperateNormal", "FlyTypeHalfSpiral"),   # 26-30
    ("FlyTypeSeperate", "FlyTypeSpiral"),             # 31-35
    ("FlyTypePauseSeperate", "FlyTypeBackSpin"),      # 36-40: the pause split, lobs again
    ("FlyTypeSpiral", "FlyTypeSeperate"),             # 41-45: everything, faster
    ("FlyTypeHalfSpiral", "FlyTypePauseSeperate"),    # 46-50: the final groups
]

SPLITS = {"FlyTypeSeperate", "FlyTypeSeperateNormal", "FlyTypePauseSeperate"}

# Per stage in a group: (weight of the group's first new pattern, of its second, list length).
STAGE_PLAN = {1: (1, 0, 8), 2: (3, 0, 10), 3: (2, 2, 10), 4: (3, 3, 12), 5: (4, 4, 16)}


def group_of(stage):
    return min(10, (stage + 4) // 5)


def known_before(group):
    names = []
    for g in range(1, group):
        for name in NEW_PATTERNS[g - 1]:
            if name not in names:
                names.append(name)
    return names


def enemy_hp(stage):
    if stage == 1:
        return 5
    g, l = group_of(stage), stage - 5 * (group_of(stage) - 1)
    if l == 5:
        return round(1.6 * (3 + 3 * g + 3))
    return 3 + 3 * g + (l - 1)


def base_speed(stage):
    g, l = group_of(stage), stage - 5 * (group_of(stage) - 1)
    speed = 1.15 - 0.05 * (g - 1) - 0.01 * (l - 1)
    if l == 5:
        speed -= 0.05
    return speed


def move_list(stage):
    if stage == 1:
        return [PLAIN] * 6
    g, l = group_of(stage), stage - 5 * (group_of(stage) - 1)
    first, second = NEW_PATTERNS[g - 1]
    w_first, w_second, length = STAGE_PLAN[l]
    length += 2 * (g // 3)  # later groups play longer lists
    pool = [(PLAIN, 3 if g < 6 else 1)]
    pool += [(name, 1 if l < 5 else 2) for name in known_before(g) if name not in (first, second)]
    pool += [(first, w_first)]
    if w_second:
        pool += [(second, w_second)]
    rng = random.Random(1000 + stage)
    shots = [PLAIN]
    while len(shots) < length:
        names = [n for n, w in pool for _ in range(w)]
        pick = rng.choice(names)
        if pick != PLAIN and pick == shots[-1]:
            continue
        shots.append(pick)
    # Make sure the stage really shows what it introduces.
    if first not in shots:
        shots[len(shots) // 2] = first
    if w_second and second not in shots:
        shots[-1] = second
    return shots


def speed_list(stage, shots):
    base = base_speed(stage)
    out = []
    for i, name in enumerate(shots):
        s = base
        if i % 4 == 3:
            s -= 0.05
        if name in SPLITS:
            s += 0.1
        out.append(round(max(0.55, s), 2))
    return out


def scale_list(stage, shots):
    g, l = group_of(stage), stage - 5 * (group_of(stage) - 1)
    base = 0.8 - 0.035 * (g - 1) - (0.05 if l == 5 else 0.0)
    return [round(base - (0.05 if i % 4 == 3 else 0.0), 3) for i in range(len(shots))]


def stage_data(stage):
    shots = move_list(stage)
    return {"enemy_hp": enemy_hp(stage), "move_list": shots,
            "speed_list": speed_list(stage, shots), "scale_list": scale_list(stage, shots)}


def to_plist(data, with_scale):
    """The stage file's dictionary: the story layers read enemy_hp, move_list and speed_list, the
    alternative layers also scale_list."""
    out = {"enemy_hp": data["enemy_hp"], "move_list": list(data["move_list"]),
           "speed_list": list(data["speed_list"])}
    if with_scale:
        out["scale_list"] = list(data["scale_list"])
    return out


def write_all(res, write_plist):
    """Writes both copies of every stage with write_plist(path, value) and the table of stages."""
    maps = os.path.join(res, "data", "maps")
    os.makedirs(maps, exist_ok=True)
    rows = []
    for stage in range(1, 51):
        data = stage_data(stage)
        write_plist(os.path.join(maps, "stage_%d.plist" % stage), to_plist(data, False))
        write_plist(os.path.join(res, "data", "stage_%d.plist" % stage), to_plist(data, True))
        names = sorted(set(data["move_list"]) - {PLAIN})
        rows.append("| %d | %s | %d | %d | %.2f-%.2f | %s |" % (
            stage, "boss" if stage % 5 == 0 else "", data["enemy_hp"], len(data["move_list"]),
            min(data["speed_list"]), max(data["speed_list"]),
            ", ".join(n[len("FlyType"):] for n in names) or "plain only"))
    with open(os.path.join(res, "data", "maps", "README.md"), "w", encoding="utf-8") as f:
        f.write("# Story stages (written by tools/data/generate.py; see tools/data/stages.py)\n\n"
                "| Stage | | HP | Shots | Speed factors | Special patterns |\n|---|---|---|---|---|---|\n"
                + "\n".join(rows) + "\n")
