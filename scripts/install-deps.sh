#!/usr/bin/env bash
# Installs the Debian packages that building and testing sedimark need,
# when any of them is missing, or always with --always. Run as root (or
# through sudo).
set -euo pipefail

packages=(g++ cmake ninja-build qtbase5-dev libqt5sql5-sqlite libsqlite3-dev libgtest-dev
          sqlite3 diffutils git clang libclang-rt-14-dev acl attr)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ] || [ "${1:-}" = "--always" ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${packages[@]}"
fi
