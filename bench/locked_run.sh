# Sourced by the lock benches: a program folder of links to the build's files and a user whose
# saver password is on, in a temporary folder removed at the end, with the background jobs.
# Sets helper, work, build (from $1, default build) and the XDG folders.
build="$(cd "${1:-build}" && pwd)"
helper="$PWD/build/bin/x_helper"
work="$(mktemp -d)"
trap 'rm -rf "$work"; kill $(jobs -p) 2>/dev/null || true' EXIT
mkdir -p "$work/prog" "$work/config/tessarin" "$work/runtime"
chmod 700 "$work/runtime"
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$build/bin/$f" "$work/prog/$f"; done
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"ScreenSaveUsePassword"=dword:00000001\n' \
  > "$work/config/tessarin/user.reg"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
