#!/usr/bin/env bash
# Installs the Debian 12 packages WeVO needs to build, test and run — only those that are missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libsqlite3-dev libsqlitecpp-dev libzip-dev libssl-dev libicu-dev
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n fonts-dejavu-core fonts-liberation2 xdg-utils
  sqlite3 poppler-utils zip unzip xvfb xauth imagemagick python3
  clang libclang-rt-14-dev clang-format
  shared-mime-info desktop-file-utils dpkg-dev file
  mdbtools nodejs
)
# The Jet writer's files are read back by mdbtools and by the npm package mdb-reader. Node.js
# packages that bring their own npm (such as NodeSource's) conflict with Debian's npm.
if ! command -v npm >/dev/null; then
  PACKAGES+=(npm)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "sudo is not installed: install them as root (su -c 'bash scripts/install-deps.sh'), then run ./run.sh again." >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
# Use-Pty=0: dpkg prints no progress counters ("Reading database ... 5%") into the output.
# sudo drops the caller's environment, so DEBIAN_FRONTEND is set behind it.
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Use-Pty=0 "${missing[@]}"
