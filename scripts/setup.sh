#!/usr/bin/env bash
# Installs what the build needs (Debian packages), configures and builds.
# Used by run.sh, test.sh and CI; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config mold
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev qt6-httpserver-dev qt6-websockets-dev
  libgtest-dev libgmock-dev libsqlite3-dev libssl-dev libgl-dev libgeographiclib-dev
  xvfb xauth xfonts-base openbox libjs-leaflet
  adwaita-icon-theme
  qt6-translations-l10n
  locales
)

# prefetch FOLDER PACKAGES...: downloads what installing PACKAGES takes into FOLDER, the largest
# files first, dealt to eight downloads that run at once.
prefetch() {
  local folder=$1 shares=8 share
  shift
  apt-get install --print-uris -qq --no-install-recommends -o Dir::Cache::Archives="$folder/" "$@" \
    | awk '{print $3, $2}' | sort -rn \
    | awk -v n="$shares" '{split($2, f, "_"); gsub("%3a", ":", f[2]); print (NR - 1) % n, f[1] "=" f[2]}' >"$folder/plan"
  for ((share = 0; share < shares; share++)); do
    (cd "$folder" && awk -v s="$share" '$1 == s {print $2}' plan | xargs -r apt-get download -qq) &
  done
  wait
  rm -f "$folder/plan"
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  # The packages come in eight downloads at once, each a share of them: one download is one
  # connection, and on a new machine it took 15 s where eight took 4. The install below takes
  # them from that folder and downloads only what is still missing (nothing is lost if a share
  # fails), and the folder goes when the install is done.
  DEBS=$(mktemp -d)
  trap '$SUDO rm -rf "$DEBS"' EXIT
  chmod 755 "$DEBS"
  mkdir "$DEBS/partial"
  # apt downloads as its own user where it has one.
  [ "$(id -u)" -ne 0 ] || chown _apt "$DEBS" 2>/dev/null || true
  prefetch "$DEBS" "${missing[@]}" 2>/dev/null || true
  # Only what the list names and what it depends on: the recommended extras (GTK 3 and its Qt
  # theme, Vulkan drivers, CJK fonts, openbox's settings tool) are not used by the build, the
  # tests or the program, and cost a new machine their download and unpacking. The X server's
  # fixed fonts, a recommendation of xvfb, are named above.
  # dpkg's unsafe-io: no sync after each unpacked file (a new machine's install of some 290
  # packages spends much of its time there); a crash during the install is mended by running it again.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    -o Dir::Cache::Archives="$DEBS/" -o Dpkg::Options::=--force-unsafe-io "${missing[@]}" >/dev/null
  $SUDO rm -rf "$DEBS"
  trap - EXIT
fi

# Let ccache share objects between checkouts in different folders (CI clones).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

BUILD_DIR=${FENNARO_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${FENNARO_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
