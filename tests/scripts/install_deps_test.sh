#!/usr/bin/env bash
# scripts/install-deps' deb-src entries. Usage: install_deps_test.sh SOURCE_ROOT
#  - print/: each apt source file and the deb-src copies printed for it; apt,
#    under a private configuration, reads each file together with its copies
#    without an error or a warning;
#  - choice/: a machine's source files and its recorded `apt-get indextargets`
#    output, from which only the entries of the release's own archive are copied;
#  - the whole step on a private apt root (APT_CONFIG) with local archives.
set -uo pipefail
root=$1
script=$root/scripts/install-deps
data=$root/tests/scripts/install_deps
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# apt-get with only the sources under directory $1.
private_apt() {
  local dir=$1
  shift
  apt-get -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts="$dir/parts" \
    -o Dir::State::Lists="$dir/lists" "$@"
}

for source in "$data"/print/*.sources "$data"/print/*.list; do
  name=${source##*/}
  printed=$(VERSION_CODENAME=bookworm ID=debian "$script" --print-deb-src "$source" 2>&1) ||
    fail "$name: exit status $?"
  [ "$printed" = "$(cat "$source.expected")" ] || fail "$name: printed$(diff -u "$source.expected" - <<<"$printed")"

  dir=$tmp/apt-$name
  mkdir -p "$dir/parts" "$dir/lists/partial"
  : >"$dir/sources.list"
  cp "$source" "$dir/parts/"
  [ -z "$printed" ] || printf '%s\n' "$printed" >"$dir/parts/zendra-deb-src.${name##*.}"
  if ! private_apt "$dir" indextargets --no-release-info --format '$(TARGET_OF)' >"$dir/targets" 2>"$dir/errors"; then
    fail "$name: apt cannot read it with its copies: $(cat "$dir/errors")"
  elif grep -q '^[EW]:' "$dir/errors"; then
    fail "$name: apt reads it with its copies with: $(cat "$dir/errors")"
  elif [ -n "$printed" ] && ! grep -qx deb-src "$dir/targets"; then
    fail "$name: apt sees no deb-src entry in its copies"
  fi
done

# The recorded machine's files stand in a private folder; the recorded output
# names them there.
machine=$tmp/machine
mkdir -p "$machine"
cp -r "$data/choice/etc" "$machine/"
sed "s|/etc/apt/|$machine/etc/apt/|" "$data/choice/indextargets" >"$tmp/indextargets"
printed=$(VERSION_CODENAME=bookworm ID=debian "$script" --print-deb-src --indextargets "$tmp/indextargets" \
  "$machine/etc/apt/sources.list" "$machine"/etc/apt/sources.list.d/* 2>&1) || fail "choice: exit status $?"
[ "$printed" = "$(cat "$data/choice/expected")" ] || fail "choice: printed$(diff -u "$data/choice/expected" - <<<"$printed")"

# A private apt root: a local archive of the distribution's own origin that
# names this release "stable", and a third-party one that names it by its
# codename and serves no sources.
. /etc/os-release
r=$tmp/root
parts=$r/etc/sources.list.d
mkdir -p "$parts" "$r/lists/partial" "$r/cache/archives/partial"
: >"$r/etc/sources.list"
cat >"$r/apt.conf" <<EOF
Dir::Etc::SourceList "$r/etc/sources.list";
Dir::Etc::SourceParts "$parts";
Dir::State::Lists "$r/lists";
Dir::Cache "$r/cache";
APT::Sandbox::User "root";
EOF
# archive DIR SUITE ORIGIN [SOURCES]: a suite of this release with one package,
# and its source when asked.
arch=$(dpkg --print-architecture)
archive() {
  local dists=$r/$1/dists/$2 files=main/binary-$arch/Packages f
  mkdir -p "$dists/main/binary-$arch" "$dists/main/source"
  printf '%s\n' 'Package: hello' 'Version: 1.0' 'Architecture: all' 'Filename: pool/hello_1.0_all.deb' 'Size: 1' \
    'Description: hello' >"$dists/$files"
  if [ -n "${4-}" ]; then
    printf '%s\n' 'Package: hello' 'Binary: hello' 'Version: 1.0' 'Directory: pool' 'Files:' \
      ' 0123456789abcdef0123456789abcdef 1 hello_1.0.dsc' >"$dists/main/source/Sources"
    files="$files main/source/Sources"
  fi
  {
    printf '%s\n' "Origin: $3" "Suite: $2" "Codename: $VERSION_CODENAME" 'Date: Sat, 01 Jan 2000 00:00:00 UTC' \
      "Architectures: $arch" 'Components: main' 'SHA256:'
    for f in $files; do printf ' %s %s %s\n' "$(sha256sum <"$dists/$f" | cut -d' ' -f1)" "$(stat -c %s "$dists/$f")" "$f"; done
  } >"$dists/Release"
}
archive own stable "$ID" sources
archive vendor "$VERSION_CODENAME" Vendor
entry="URIs: file:$r/own
Suites: stable
Components: main
Trusted: yes
Check-Valid-Until: no"
printf 'Types: deb\n# the local archive\n%s\n' "$entry" >"$parts/own.sources"
printf 'deb [trusted=yes] file:%s/vendor %s main # the vendor\n' "$r" "$VERSION_CODENAME" >"$parts/vendor.list"
copy="Types: deb-src
$entry"
export APT_CONFIG=$r/apt.conf

# install-deps with the given arguments, its output in $tmp/out. It checks the
# packages too, which the machine has when the suite runs.
install_deps() {
  "$script" "$@" >"$tmp/out" 2>&1
}

install_deps --deb-src || fail "first run: exit status $?: $(cat "$tmp/out")"
[ "$(cat "$parts/zendra-deb-src.sources" 2>/dev/null)" = "$copy" ] || fail "first run: wrote $(ls "$parts")"
[ ! -e "$parts/zendra-deb-src.list" ] || fail "first run: copied the third-party entry"
apt-get source --print-uris hello >"$tmp/source" 2>&1 || fail "apt-get source after the first run: $(cat "$tmp/source")"
made=$(stat -c %y "$parts/zendra-deb-src.sources")
install_deps --deb-src || fail "second run: exit status $?: $(cat "$tmp/out")"
[ "$(stat -c %y "$parts/zendra-deb-src.sources")" = "$made" ] || fail "second run rewrote the copies"

# A copy without its entry's options, as an earlier install-deps made it: apt
# cannot read its sources until it is gone.
printf 'Types: deb-src\nURIs: file:%s/own\nSuites: stable\nComponents: main\n' "$r" >"$parts/zendra-deb-src.sources"
install_deps || fail "over an unreadable copy: exit status $?: $(cat "$tmp/out")"
[ "$(cat "$parts/zendra-deb-src.sources")" = "$copy" ] || fail "over an unreadable copy: left $(cat "$parts/zendra-deb-src.sources")"
apt-get indextargets >/dev/null 2>&1 || fail "over an unreadable copy: apt cannot read its sources"

# When apt-get update cannot fetch the copies' lists (here never fetched
# before), apt's sources stay as they were: plain install-deps goes on with a
# warning, --deb-src stops.
rm "$parts/zendra-deb-src.sources" "$r/own/dists/stable/main/source/Sources" "$r"/lists/*_source_Sources*
install_deps || fail "without sources: exit status $?: $(cat "$tmp/out")"
grep -q 'warning: no deb-src entry' "$tmp/out" || fail "without sources: no warning: $(cat "$tmp/out")"
install_deps --deb-src && fail "without sources, --deb-src: exit status 0"
grep -q 'scripts/build-windows .*needs a deb-src entry' "$tmp/out" || fail "without sources, --deb-src: $(cat "$tmp/out")"
[ "$(ls "$parts")" = "$(printf 'own.sources\nvendor.list')" ] || fail "without sources: left $(ls "$parts")"

[ "$failures" -eq 0 ] || exit 1
echo "install-deps: all cases passed"
