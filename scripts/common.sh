# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

GONGSA_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${GONGSA_BUILD_DIR:-$GONGSA_TOP/build}

gongsa_missing_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$GONGSA_TOP/scripts/packages.txt"
  echo "${missing[@]:-}"
}

gongsa_install_packages() {
  local missing
  missing=$(gongsa_missing_packages)
  [[ -z "$missing" ]] && return 0
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "Not a Debian system: install these packages by hand: $missing" >&2
    exit 1
  fi
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      echo "Missing Debian packages (run as root or with sudo to install them): $missing" >&2
      exit 1
    fi
  fi
  echo "Installing: $missing"
  # shellcheck disable=SC2086
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

gongsa_build() {
  if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    cmake -S "$GONGSA_TOP" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
