#!/usr/bin/env bash
# Unpacks the Debian source packages whose code the build compiles itself, into deps-src/:
# meshoptimizer, which Debian ships only as a shared library, compiled into the core so that
# the static trivert-cli and the Windows and ARM64 builds read meshopt-compressed glTF too.
# Adds a deb-src entry for Debian's main archive when there is none. Usage: scripts/fetch-sources.sh
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
dest="$top/deps-src"
packages=(meshoptimizer)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "fetch-sources: need root to run: $*" >&2; exit 1; fi
}

missing=()
for package in "${packages[@]}"; do
  [ -e "$dest/$package/src" ] || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | as_root tee /etc/apt/sources.list.d/trivert-deb-src.sources >/dev/null
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
command -v dpkg-source >/dev/null || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dpkg-dev >/dev/null

mkdir -p "$dest"
for package in "${missing[@]}"; do
  work=$(mktemp -d "$dest/.fetch-XXXXXX")
  (cd "$work" && apt-get source -qq "$package" >/dev/null 2>&1) || {
    rm -rf "$work"; echo "fetch-sources: apt-get source $package failed" >&2; exit 1; }
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  rm -rf "${dest:?}/$package"
  mv "$unpacked" "$dest/$package"
  rm -rf "$work"
  echo "fetch-sources: $package in deps-src/$package"
done
