#!/usr/bin/env bash
# Installs the build into a scratch prefix and packs it as a .deb; both must hold a program
# that starts and finds its own files (pictures, manual) in <prefix>/share/norvela.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data XDG_CONFIG_HOME=$scratch/home/config
export XDG_RUNTIME_DIR=$scratch/home/run XDG_DOCUMENTS_DIR=$scratch/home/docs
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DOCUMENTS_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

# Checks one installed tree: its files, its desktop entry and metainfo, and its programs.
check_tree() {
  local root=$1
  for f in bin/norvela bin/norvela-cli bin/norvela-cli-print share/norvela/repbk01.BMP share/norvela/manual/index.html \
    share/applications/org.norvela.Norvela.desktop \
    share/icons/hicolor/scalable/apps/org.norvela.Norvela.svg \
    share/metainfo/org.norvela.Norvela.metainfo.xml; do
    [ -e "$root/$f" ] || fail "$root/$f missing"
  done
  desktop-file-validate "$root/share/applications/org.norvela.Norvela.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$root/share/metainfo/org.norvela.Norvela.metainfo.xml" >/dev/null ||
    fail "metainfo"

  rm -rf "$XDG_DATA_HOME"/* "$scratch/out"
  mkdir -p "$scratch/out"
  "$root/bin/norvela-cli" demo >/dev/null || fail "norvela-cli demo from $root"
  # The preview's look needs the background picture, which only the share folder holds.
  "$root/bin/norvela-cli" render --layout 年賀状 --png-dir "$scratch/out" --screen --dpi 72 \
    >/dev/null || fail "render from $root"
  [ -s "$scratch/out/page-001.png" ] || fail "no page rendered from $root"

  "$root/bin/norvela" &
  local pid=$!
  sleep 3
  kill -0 "$pid" 2>/dev/null || fail "the installed norvela did not stay up"
  kill "$pid"
  wait "$pid" || true
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_tree "$scratch/prefix"
# Without the share folder's pictures the page looks different: the program took them from there.
mkdir -p "$scratch/pictures" "$scratch/bare"
mv "$scratch"/prefix/share/norvela/*.BMP "$scratch/pictures/"
"$scratch/prefix/bin/norvela-cli" render --layout 年賀状 --png-dir "$scratch/bare" --screen --dpi 72 \
  >/dev/null || fail "render without pictures"
cmp -s "$scratch/out/page-001.png" "$scratch/bare/page-001.png" &&
  fail "the installed program did not draw the background picture of its share folder"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null) ||
  fail "cpack"
deb=$(ls "$scratch"/pkg/norvela_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-ipafont-gothic fonts-ipafont-mincho fonts-ipamj-mincho libqt6widgets6 libicu; do
  [[ $depends == *"$d"* ]] || fail "package does not depend on $d: $depends"
done
dpkg-deb -x "$deb" "$scratch/deb"
check_tree "$scratch/deb/usr"
echo "installed tree and package: ok"
