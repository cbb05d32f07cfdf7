#!/usr/bin/env bash
# Builds the .deb of a build into WORK_DIR and checks that it installs under /usr what the
# desktop needs, leaves the caches to dpkg's triggers and depends on the libraries it links.
#   check-deb.sh CPACK BUILD_DIR WORK_DIR [--gui]
set -euo pipefail
cpack_cmd=$1 build_dir=$2 work=$3 gui=${4:-}

rm -rf "$work"
mkdir -p "$work"
"$cpack_cmd" --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
debs=("$work"/wevo_*.deb)
[ -f "${debs[0]}" ] || {
  echo "FAIL: cpack made no wevo_*.deb" >&2
  exit 1
}
deb=${debs[0]}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$')
expect_in_package() {
  grep -qx "\./usr/$1" <<<"$files" || fail "the package has no /usr/$1"
}

outside=$(grep -v -e '^\./usr/bin/' -e '^\./usr/share/' <<<"$files" || true)
[ -z "$outside" ] || fail "the package installs outside /usr/bin and /usr/share: $outside"
# these belong to shared-mime-info and desktop-file-utils, which rebuild them by trigger
caches=$(grep -e '^\./usr/share/mime/' -e 'mimeinfo\.cache$' -e 'icon-theme\.cache$' <<<"$files" |
  grep -v '^\./usr/share/mime/packages/' || true)
[ -z "$caches" ] || fail "the package holds caches of the system: $caches"
expect_in_package bin/wevo-cli
expect_in_package share/mime/packages/wevo-planungsdatei.xml

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libsqlite3-0 libzip4 xdg-utils; do
  grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done
if [ "$gui" = --gui ]; then
  expect_in_package bin/wevo
  expect_in_package share/applications/wevo.desktop
  expect_in_package share/icons/hicolor/scalable/apps/wevo.svg
  for package in libqt6widgets6 fonts-liberation2 fonts-dejavu-core; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
  done
  recommends=$(dpkg-deb -f "$deb" Recommends)
  grep -q "\bqt6-translations-l10n\b" <<<"$recommends" ||
    fail "Recommends lacks qt6-translations-l10n: $recommends"
fi

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, Depends: $depends"
