#!/usr/bin/env bash
# Installs the Debian packages the project builds against, when any is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libssl-dev libzstd-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
      libbullet-dev libstb-dev libsdl2-dev
      libepoxy-dev libfreetype-dev fonts-dejavu-core fonts-tlwg-loma-ttf fonts-noto-cjk xvfb xauth libgl1-mesa-dri
      liblua5.4-dev)  # liblua5.4-dev: only the benchmark beside Lua 5.4 uses it
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
