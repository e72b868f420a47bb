#!/usr/bin/env bash
# Builds the Debian package and installs it into a temporary root: the files a shop gets, and
# the packages it declares it needs.
set -euo pipefail
build="$1"
src="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# cpack first builds the "preinstall" target of the folder it installs from; from the top folder
# that is "all", which would relink test binaries that other tests are running. Every install
# rule is in app/, whose "preinstall" builds only the tool and what it links.
outside=$(grep -rlE --include=CMakeLists.txt --exclude-dir=app --exclude-dir="$(basename "$build")" '^\s*install\s*\(' "$src" || true)
[ -z "$outside" ] || { echo "install rules outside app/, which this package would miss: $outside"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/out" -D CPACK_INSTALL_CMAKE_PROJECTS="$build/app;compulsa;ALL;/" >/dev/null)
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"
fail=0
for f in usr/bin/compulsa usr/share/applications/compulsa.desktop usr/share/icons/hicolor/scalable/apps/compulsa.svg \
         usr/share/compulsa/schema.sql usr/share/compulsa/schema.mssql.sql usr/share/compulsa/demo.sql usr/share/doc/compulsa/copyright \
         usr/share/doc/compulsa/README.md usr/share/doc/compulsa/changelog.gz usr/share/man/man1/compulsa.1.gz; do
  if [ -e "$work/root/$f" ]; then echo "ok: $f"; else echo "missing: $f"; fail=1; fi
done
[ -x "$work/root/usr/bin/compulsa" ] || { echo "not executable: usr/bin/compulsa"; fail=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libsqlite3-0 libodbc2 libinih1 libc6 libstdc++6 qt6-qpa-plugins libqt6httpserver6 libqrencode4; do
  case "$depends" in *"$p"*) echo "depends: $p" ;; *) echo "undeclared dependency: $p"; fail=1 ;; esac
done
# Stripped: no debug sections, and a size a shop's download deserves.
if readelf -S "$work/root/usr/bin/compulsa" | grep -q '\.debug_info'; then echo "not stripped: usr/bin/compulsa"; fail=1; fi
size=$(stat -c %s "$work/root/usr/bin/compulsa")
[ "$size" -lt 15000000 ] || { echo "binary too large: $size bytes"; fail=1; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$work/root/usr/share/doc/compulsa/copyright" ||
  { echo "bad copyright file"; fail=1; }
grep -q '^Exec=compulsa$' "$work/root/usr/share/applications/compulsa.desktop" || { echo "bad Exec line"; fail=1; }
# Debian's own checks: no error and no warning.
if command -v lintian >/dev/null; then
  out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ' || true)
  [ -z "$out" ] || { echo "lintian: $out"; fail=1; }
else
  echo "lintian is not installed"; fail=1
fi
# The manual page renders, and the binary answers --help and --version without a display.
man -l "$work/root/usr/share/man/man1/compulsa.1.gz" 2>&1 >/dev/null | grep . && { echo "manual page warnings"; fail=1; }
"$work/root/usr/bin/compulsa" --help | grep -q -- '--demo' || { echo "no --demo in --help"; fail=1; }
[ "$("$work/root/usr/bin/compulsa" --version)" = "compulsa $(dpkg-deb -f "$deb" Version)" ] || { echo "wrong --version"; fail=1; }
exit $fail
