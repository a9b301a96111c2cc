#!/usr/bin/env bash
# scripts/install-deps.sh for a user who is not root and has no sudo (a Debian user added
# after installation): it names the missing packages, says how to install them, and stops
# without trying anything. Every package is made to look missing by a dpkg-query that finds
# nothing; the PATH holds only the tools the script uses, so there is no sudo on it.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: runs the script as another user, which needs root"; exit 77; }
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh"
tools="$(mktemp -d)"
trap 'rm -rf "$tools"' EXIT
chmod 755 "$tools"
printf '#!/bin/sh\nexit 1\n' > "$tools/dpkg-query"
chmod 755 "$tools/dpkg-query"
for t in id grep; do ln -s "$(command -v $t)" "$tools/$t"; done
for options in "" "--tests --windows"; do
  status=0
  out="$(setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$tools" "$BASH" "$script" $options 2>&1)" || status=$?
  [ "$status" -eq 1 ] || { echo "install-deps.sh $options: status $status, not 1"; echo "$out"; exit 1; }
  grep -q "These Debian packages are missing: build-essential" <<<"$out" || { echo "no list of packages: $out"; exit 1; }
  grep -q "Install them as root (su -c 'apt-get install" <<<"$out" || { echo "no way to install them: $out"; exit 1; }
  if grep -q "Installing:" <<<"$out"; then echo "it tried to install: $out"; exit 1; fi
done
# Only what the Linux program needs unless asked: no Windows tools by default.
out="$(setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$tools" "$BASH" "$script" 2>&1 || true)"
if grep -q "mingw\|wine\|nsis" <<<"$out"; then echo "the Linux build asks for Windows tools: $out"; exit 1; fi
out="$(setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$tools" "$BASH" "$script" --windows 2>&1 || true)"
grep -q "wine" <<<"$out" || { echo "--windows does not ask for Wine: $out"; exit 1; }
echo "install-deps.sh names what to install and stops"
