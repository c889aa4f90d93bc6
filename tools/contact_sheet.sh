#!/usr/bin/env bash
# Writes a screenshot of every screen a player reaches on every supported phone and tablet shape
# (2:3, 16:9, 3:4, 19.5:9, 21:9) into one folder, named SCREEN-WxH.png, by playing the layout
# test's journeys with screenshots kept. With Pillow (python3-pil) it also writes one row per
# screen, all shapes side by side at one height, as rows/SCREEN.png: a minute's look over them all.
#
#     bash tools/contact_sheet.sh [FOLDER]        # default: build/contact-sheet
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/contact-sheet}")"
cmake --preset default >/dev/null
cmake --build --preset default --target game_layout_tests
rm -rf "$out"
mkdir -p "$out"
# The layout rules may fail on a screen under repair; the pictures are written either way.
BM_SCREENSHOT_DIR="$out" build/bin/game_layout_tests --gtest_brief=1 || echo "contact_sheet: some layout rules fail (see above)"
count=$(find "$out" -maxdepth 1 -name '*.png' | wc -l)
echo "contact_sheet: $count screenshots in $out"

if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  /usr/bin/python3 - "$out" <<'EOF'
import os, re, sys
from PIL import Image
out = sys.argv[1]
shapes = ["640x960", "640x1136", "720x1280", "768x1024", "720x1560", "1080x2520"]
screens = sorted({re.sub(r"-\d+x\d+\.png$", "", f) for f in os.listdir(out) if f.endswith(".png")})
os.makedirs(os.path.join(out, "rows"), exist_ok=True)
height, gap = 640, 12
for screen in screens:
    pictures = []
    for shape in shapes:
        path = os.path.join(out, "%s-%s.png" % (screen, shape))
        if os.path.exists(path):
            im = Image.open(path).convert("RGB")
            pictures.append(im.resize((round(im.width * height / im.height), height), Image.LANCZOS))
    row = Image.new("RGB", (sum(p.width for p in pictures) + gap * (len(pictures) - 1), height), (40, 40, 40))
    x = 0
    for p in pictures:
        row.paste(p, (x, 0))
        x += p.width + gap
    row.save(os.path.join(out, "rows", screen + ".png"))
print("contact_sheet: %d rows in %s/rows" % (len(screens), out))
EOF
fi
