#!/usr/bin/env bash
# Fetches Debian's Box2D 2.4.1 source package, unpacks it and applies our engine
# changes from third_party/box2d/*.patch. cmake/Box2D.cmake builds the result.
#
# Everything lives outside the repository, in $TARNWING_DEPS_DIR (default
# ~/.cache/tarnwing), shared by every checkout: the download once, and one
# patched tree per patch set, named after the patches' hash, so checkouts with
# different patches never overwrite each other's tree. Idempotent.
#
# The source comes from the machine's own Debian archive (apt checks it against
# the signed release files); when no source entry is configured, one is derived
# from the existing binary entries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
version=2.4.1
deps=${TARNWING_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnwing}
dest="$deps/box2d"

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

patches=("$repo"/third_party/box2d/*.patch)
# cmake/Box2D.cmake computes the same name to find the tree.
hash=$(cat "${patches[@]}" | sha256sum | cut -c1-16)
tree="$dest/patched-$hash"
if [ -f "$tree/.complete" ]; then
  exit 0
fi

# Writes a deb-src entry mirroring every "deb" entry of the machine's own sources.
add_source_entry() {
  local out=/etc/apt/sources.list.d/tarnwing-deb-src.sources
  local tmp
  tmp=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # deb822 stanzas: copy those whose Types list "deb", as deb-src.
    awk 'BEGIN { RS=""; ORS="\n\n" }
         /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      /etc/apt/sources.list.d/debian.sources >"$tmp"
  fi
  if [ -f /etc/apt/sources.list ]; then
    # One-line format: "deb [opts] uri suite comps" becomes a deb-src line.
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list \
      | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >"$tmp.list" || true
  fi
  if [ -s "$tmp" ]; then
    $sudo install -m 0644 "$tmp" "$out"
  elif [ -s "$tmp.list" ]; then
    $sudo install -m 0644 "$tmp.list" "${out%.sources}.list"
  else
    echo "fetch-box2d: no Debian package source to derive a source entry from" >&2
    rm -f "$tmp" "$tmp.list"
    exit 1
  fi
  rm -f "$tmp" "$tmp.list"
  $sudo apt-get update -qq
}

has_source_entry() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/
}

mkdir -p "$dest"
dsc=$(ls "$dest"/box2d_"$version"*.dsc 2>/dev/null | head -n1 || true)
if [ -z "$dsc" ]; then
  has_source_entry || add_source_entry
  # Pin the exact Debian revision the index offers for our upstream version.
  pkgver=$(apt-cache showsrc box2d 2>/dev/null | sed -n "s/^Version: \($version-.*\)/\1/p" | head -n1)
  if [ -z "$pkgver" ]; then
    $sudo apt-get update -qq
    pkgver=$(apt-cache showsrc box2d | sed -n "s/^Version: \($version-.*\)/\1/p" | head -n1)
  fi
  if [ -z "$pkgver" ]; then
    echo "fetch-box2d: the package index has no box2d $version source" >&2
    exit 1
  fi
  # As root, apt downloads as its own unprivileged user, who may not write
  # into (or even reach) a home folder's cache: it fetches into a scratch
  # folder of that user's, and the files move into the cache afterwards.
  fetch=$(mktemp -d)
  if [ "$(id -u)" -eq 0 ] && id -u _apt >/dev/null 2>&1; then chown _apt "$fetch"; fi
  fetch_log=$(mktemp)
  # apt's own notices (where the packaging is maintained, what it fetched) are
  # kept in the log, shown only when the download fails.
  if ! (cd "$fetch" && apt-get source --download-only "box2d=$pkgver") >"$fetch_log" 2>&1; then
    cat "$fetch_log" >&2
    rm -rf "$fetch" "$fetch_log"
    echo "fetch-box2d: apt could not download Debian's box2d $pkgver source" >&2
    exit 1
  fi
  rm -f "$fetch_log"
  mv "$fetch"/box2d_* "$dest"/
  rm -rf "$fetch"
  dsc=$(ls "$dest"/box2d_"$version"*.dsc | head -n1)
  echo "fetch-box2d: downloaded Debian's box2d $pkgver source; apt checked each file against the signed package index"
fi

# Unpack into a scratch folder (dpkg-source applies Debian's own patches),
# apply ours, then move it into place so a half-made tree is never used.
scratch="$dest/scratch-$$"
# dpkg-source warns that it cannot verify the .dsc's inline signature (Debian's
# keyring is not installed). apt already checked every file of the download
# against the hashes of the signed package index, and dpkg-source checks the
# unpacked files against the .dsc's; say that once instead of the warning.
unpack_log="$dest/unpack-$$.log"
trap 'rm -rf "$scratch" "$unpack_log"' EXIT
if ! dpkg-source -x "$dsc" "$scratch" >/dev/null 2>"$unpack_log"; then
  cat "$unpack_log" >&2
  exit 1
fi
grep -vE '^gpgv: |cannot verify inline signature' "$unpack_log" >&2 || true
for p in "${patches[@]}"; do
  patch -d "$scratch" -p1 --quiet --forward <"$p"
done
touch "$scratch/.complete"
# Another checkout may have made the same tree meanwhile; keep the one in use.
if [ ! -f "$tree/.complete" ]; then
  rm -rf "$tree"
  mv "$scratch" "$tree"
fi
echo "fetch-box2d: unpacked it (dpkg-source checked the files against the .dsc's hashes) and applied our ${#patches[@]} patches in $tree"
