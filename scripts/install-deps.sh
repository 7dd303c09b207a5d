#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those that are missing.
# Usage: scripts/install-deps.sh [core] [package] [bench] [screenshot] [coverage] [cross] [check]
set -euo pipefail

declare -A GROUPS_PACKAGES=(
  # strace: the fault injection test breaks the saves' system calls with it; python3-jsonschema
  # checks the reports of trivert-cli --report against their schema.
  [core]="cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev libgtest-dev libgmock-dev libcli11-dev libstb-dev libtinyobjloader-dev libfast-float-dev rapidjson-dev libdraco-dev gltfpack assimp-utils clang libclang-rt-14-dev locales strace python3-jsonschema"
  [package]="dpkg-dev lintian desktop-file-utils appstream man-db groff-base file"
  [bench]="libbenchmark-dev lib3ds-dev libassimp-dev"
  [screenshot]="xvfb xauth imagemagick"
  [coverage]="clang llvm"
  # Windows x86-64 (MinGW-w64 with the posix thread model, run by 64-bit Wine) and Linux on
  # ARM64 (run by qemu-aarch64).
  [cross]="g++-mingw-w64-x86-64-posix wine wine64 g++-aarch64-linux-gnu qemu-user"
  # The function length check (scripts/check-function-length.sh).
  [check]="universal-ctags clang-format"
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(core)

missing=()
for group in "${groups[@]}"; do
  for package in ${GROUPS_PACKAGES[$group]}; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "install-deps: need root to run: $*" >&2; exit 1; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The locale tests write files under a comma-decimal locale.
if [[ " ${groups[*]} " == *" core "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ -f /etc/locale.gen ]; then
    as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null || echo "install-deps: could not generate de_DE.UTF-8" >&2
  fi
fi
exit 0
