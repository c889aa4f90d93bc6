#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing).
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libplist-dev libsqlite3-dev sqlite3 libpng-dev libdeflate-dev libfreetype-dev libmpg123-dev
          openjdk-17-jdk-headless libcli11-dev nlohmann-json3-dev
          clang libclang-rt-14-dev python3
          libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
          # the window, its input and sound; the window tests' own X server and input
          libsdl2-dev libsdl2-mixer-dev libx11-dev xvfb xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
    sudo_cmd="sudo"
  fi
  # Slim images leave out the manual folders, where the JDK's postinst links its manual pages.
  $sudo_cmd mkdir -p /usr/share/man/man1
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
