#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 clang-format
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libsqlite3-dev libssl-dev libcrypt-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libzip-dev libexpat1-dev
  poppler-utils fonts-dejavu-core fonts-noto-mono dbus gnome-keyring libsecret-1-0 xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
