#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qttools5-dev qttools5-dev-tools
  libhidapi-dev zlib1g-dev nettle-dev
  libfuse3-dev fuse3
  libgtest-dev
  libsquirrel-dev libsquirrel3-0
  xvfb xauth
  python3
  desktop-file-utils
)

sudo_if_needed() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

export DEBIAN_FRONTEND=noninteractive
sudo_if_needed apt-get update -qq

# Squirrel 3.1 left Debian after bullseye: take just it from there, pinned low so nothing else moves.
# From the archive that this machine's own sources use for its release, so that a mirror or a proxy
# set up here serves it as well.
if [ -z "$(apt-cache policy libsquirrel-dev | awk '/Candidate:/ {print $2}' | grep -v none)" ]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  archive=$(apt-get indextargets --format '$(REPO_URI)' "Codename: $codename" 'Component: main' \
              'Identifier: Packages' | sed -n 1p)
  if [ -z "$archive" ]; then
    echo "setup: no configured Debian source for $codename main to take bullseye from" >&2
    exit 1
  fi
  sudo_if_needed tee /etc/apt/sources.list.d/morquil-bullseye.sources >/dev/null <<SRC
Types: deb
URIs: $archive
Suites: bullseye
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  sudo_if_needed tee /etc/apt/preferences.d/morquil-bullseye >/dev/null <<'PIN'
Package: *
Pin: release n=bullseye
Pin-Priority: 100
PIN
  sudo_if_needed apt-get update -qq
fi

sudo_if_needed apt-get install -y -qq --no-install-recommends "${missing[@]}"
