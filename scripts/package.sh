#!/usr/bin/env bash
# Builds the Debian package the way Debian builds it (dpkg-buildpackage, from debian/) in a
# copy of the source, and checks it with lintian. The package and lintian's report go to
# build/deb/ (or the folder given as $1).
#   scripts/package.sh [out folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$(mkdir -p "${1:-build/deb}" && cd "${1:-build/deb}" && pwd)"
bash scripts/install-deps.sh --package
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src="$work/tessarin"
mkdir "$src"
# The source as it is committed (and changed), never a build folder.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && xargs -0 cp --parents -t "$src")
else
  tar -C "$root" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$src" -xf -
fi
(cd "$src" && dpkg-buildpackage -us -uc -b -j2 >"$work/build.log" 2>&1) || { tail -40 "$work/build.log"; exit 1; }
rm -f "$out"/tessarin*
cp "$work"/tessarin*.deb "$work"/tessarin_*.changes "$work"/tessarin_*.buildinfo "$out/"
deb="$(ls "$out"/tessarin_*_*.deb)"
lintian --pedantic -I -E --fail-on error,warning "$out"/tessarin_*.changes > "$out/lintian.txt" 2>&1 || {
  cat "$out/lintian.txt"; echo "lintian found warnings or errors"; exit 1; }
echo "$deb"
