#!/usr/bin/env bash
# Installs a build into a throw-away DESTDIR with the prefix /usr and checks what the desktop
# needs to open a planning file in WeVO: the programs, the MIME type recognised by the name
# "*.wvo" whatever the file holds, the desktop entry as the type's default handler, the icons.
#   check-install.sh CMAKE BUILD_DIR WORK_DIR [--gui]
set -euo pipefail
cmake_cmd=$1 build_dir=$2 work=$3 gui=${4:-}
type=application/x-wevo-planungsdatei

rm -rf "$work"
mkdir -p "$work/home" "$work/config" "$work/files"
DESTDIR="$work/root" "$cmake_cmd" --install "$build_dir" --prefix /usr >/dev/null
share=$work/root/usr/share

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_file() {
  [ -f "$work/root$1" ] || fail "$1 is not installed"
}

expect_file /usr/bin/wevo-cli
"$work/root/usr/bin/wevo-cli" --version >/dev/null || fail "the installed wevo-cli does not start"
expect_file /usr/share/mime/packages/wevo-planungsdatei.xml
expect_file /usr/share/icons/hicolor/scalable/mimetypes/application-x-wevo-planungsdatei.svg
# caches staged into a package would clash with the system's own files of the same names
[ "$(ls "$share/mime")" = packages ] || fail "the staged tree holds MIME caches"
[ ! -e "$share/applications/mimeinfo.cache" ] || fail "the staged tree holds a desktop cache"

# The MIME type, looked up on the installed tree first and the system's types after it, as a
# desktop does: a planning file is ours whether it holds a database or an archive, and whatever
# its name holds besides the extension.
export XDG_DATA_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/config
export XDG_DATA_DIRS=$share:/usr/share
update-mime-database "$share/mime"
grep -qx "50:$type:\*\.wvo" "$share/mime/globs2" || fail "the MIME database has no glob *.wvo"
printf 'SQLite format 3\0' >"$work/files/Planung Jürgen Weiß.wvo"
head -c 4096 /dev/zero >>"$work/files/Planung Jürgen Weiß.wvo"
printf 'PK\003\004' >"$work/files/versandfertig.wvo"
head -c 64 /dev/zero >>"$work/files/versandfertig.wvo"
if command -v gio >/dev/null; then
  # xdg-mime asks GIO, which reads the shared MIME database, on GNOME, Xfce, MATE, LXDE and
  # Cinnamon; without a desktop it would ask file(1), which knows no MIME packages.
  for f in "$work/files"/*.wvo; do
    found=$(GIO_USE_VFS=local XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$f")
    [ "$found" = "$type" ] || fail "xdg-mime takes $(basename "$f") for '$found'"
  done
else
  echo "gio (libglib2.0-bin) is missing: the type of the sample files is not looked up" >&2
fi

if [ "$gui" = --gui ]; then
  expect_file /usr/bin/wevo
  desktop=$share/applications/wevo.desktop
  expect_file /usr/share/applications/wevo.desktop
  desktop-file-validate --no-hints "$desktop" || fail "wevo.desktop is not valid"
  # %f hands over one local path, blanks and umlauts included, as the program's first argument
  grep -qx 'Exec=wevo %f' "$desktop" || fail "wevo.desktop does not start 'wevo %f'"
  grep -qx "MimeType=$type;" "$desktop" || fail "wevo.desktop does not name $type"
  grep -qx 'Icon=wevo' "$desktop" || fail "wevo.desktop does not name the icon wevo"
  expect_file /usr/share/icons/hicolor/scalable/apps/wevo.svg
  for size in 48 128 256; do
    png=/usr/share/icons/hicolor/${size}x$size/apps/wevo.png
    expect_file "$png"
    file -b "$work/root$png" | grep -q "PNG image data, $size x $size" ||
      fail "$png is not a $size x $size PNG"
  done
  update-desktop-database "$share/applications"
  handler=$(XDG_CURRENT_DESKTOP=X-Generic xdg-mime query default "$type")
  [ "$handler" = wevo.desktop ] || fail "the default handler of $type is '$handler'"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install tree under $work/root is complete"
