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
# As root (where the account's password is often locked, and the lock would then refuse to
# start) the program runs with PAM files of its own, in a mount namespace of its own: a
# service that lets the password "secret" through. Another user's run uses the system's PAM.
mkdir -p "$work/pam.d"
printf 'root:secret:tessarin\n' > "$work/passdb"
printf 'auth required /usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so passdb=%s\naccount required pam_permit.so\n' \
  "$work/passdb" > "$work/pam.d/tessarin"
locked() {  # locked <command...>: runs it with the PAM files above when root
  if [ "$(id -u)" -eq 0 ]; then
    unshare -m sh -c 'mount --bind "$0" /etc/pam.d && exec "$@"' "$work/pam.d" "$@"
  else
    "$@"
  fi
}
