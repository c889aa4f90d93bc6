#!/bin/sh
# Copies the TrueType fonts the font list names from Debian's fonts-misaki package (a free
# pixel-style Japanese font covering JIS X 0208) into Resources/fonts, with its licence.
set -e
here=$(cd "$(dirname "$0")" && pwd)
dest="$here/../../Resources/fonts"
src=/usr/share/fonts/truetype/misaki/misaki_gothic.ttf
if [ ! -f "$src" ]; then
  apt-get install -y fonts-misaki
fi
mkdir -p "$dest"
# One design under every name: git stores the identical files once.
for name in Basic.ttf PixelMplus10.ttf PixelMplus12.ttf PixelMplus12_Bold.ttf; do
  cp "$src" "$dest/$name"
done
cp /usr/share/doc/fonts-misaki/copyright "$dest/LICENSE-misaki.txt"
