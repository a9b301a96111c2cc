#!/usr/bin/env bash
# Dependencies run one way: a folder may include its own headers and those of folders
# below it in this list, never one above it; and only platform/ includes the headers of the
# systems and libraries it stands between (Windows, X11, GL, GStreamer, libcdio, PAM).
# Prints each include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(app lock display settings_dialog preview scene music camera core assets
        platform/x11 platform/win32 platform/desktop platform/render platform/media platform/system)
# Headers of the systems and libraries behind the platform layer.
system_headers='^(windows|windowsx|d3d8|d3d8types|d3d8caps|mmsystem|commdlg|shellapi)\.h$|^(X11|GL|EGL|gst|cdio|security|assimp)/' 

rank_of() {  # rank_of <path>: the index of the layer that holds the path, or nothing
  local i
  for i in "${!layers[@]}"; do
    case "$1" in "${layers[$i]}"/*) echo "$i"; return ;; esac
  done
}

faults=0
while IFS= read -r file; do
  from=$(rank_of "$file")
  [ -n "$from" ] || continue
  while IFS= read -r header; do
    to=$(rank_of "$header")
    [ -n "$to" ] || continue
    if [ "$to" -lt "$from" ]; then
      echo "$file includes $header: ${layers[$from]} may not include ${layers[$to]}"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  case "$file" in platform/*) continue ;; esac
  while IFS= read -r header; do
    if [[ "$header" =~ $system_headers ]]; then
      echo "$file includes <$header>: only platform/ may include the system's headers"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.c' | grep -v '^assets/tools/')

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) break the layering"
  exit 1
fi
echo "layers: every include runs downwards (${layers[*]}), system headers only in platform/"
