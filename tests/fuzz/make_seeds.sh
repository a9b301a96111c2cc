#!/usr/bin/env bash
# Writes a small seed corpus for one fuzz target into a folder.
set -euo pipefail
target="$1"; out="$2"; root="$(cd "$(dirname "$0")/../.." && pwd)"
case "$target" in
  fuzz_profile|fuzz_settings)
    printf '[Section]\r\nBGM\x8b\xe6\x95\xaa=2\r\nBGM\xcc\xa7\xb2\xd9=/tmp/a.wav\r\n\x8e\x8b\x93\x5f\x81\x45\x8b\x97\x97\xa3=-160\r\n' > "$out/crlf"
    printf '; comment\n[Other]\na=1\n[Section]\n k = "quoted" \nempty=\n' > "$out/lf"
    printf '[Section]\na=1' > "$out/truncated"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"ScreenSaveUsePassword"=dword:00000001\n"S"="1"\n"H"=hex:01,02,\\\n  03\n' > "$out/registry"
    ;;
  fuzz_arguments)
    for a in "/s" "/p 1234" "/p:1234" "-c:77" "/a  12.5e1" "s" ""; do printf '%s' "$a" > "$out/$(echo "$a" | md5sum | cut -c1-8)"; done
    ;;
  fuzz_x_mesh)
    cp "$root/assets/meshes/Vantorel1.x" "$root/assets/meshes/Vantorel2.x" "$out/"
    printf 'xof 0302txt 0032\nMesh T { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n' > "$out/triangle"
    ;;
  fuzz_bitmap)
    QT_QPA_PLATFORM=offscreen python3 - "$out" <<'PY'
import struct, sys
def bmp(w, h, bpp, topdown):
    row = ((w * bpp // 8 + 3) // 4) * 4
    pixels = bytes((x * 7 + y * 13) % 256 for y in range(h) for x in range(row))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, -h if topdown else h, 1, bpp, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels
for name, args in {'rgb24': (5, 3, 24, False), 'rgb32': (4, 4, 32, False), 'topdown': (3, 2, 24, True)}.items():
    open(f"{sys.argv[1]}/{name}.bmp", 'wb').write(bmp(*args))
PY
    ;;
  fuzz_media_commands)
    for c in "status cdaudio mode" "play cdaudio from 02:00:00:00 to 03:00:00:00" "status MP3Play mode" \
             "play M from 0" "set cdaudio time format tmsf" "close \"a b\"" "status cdaudio position track 2"; do
      printf '%s' "$c" > "$out/$(echo "$c" | md5sum | cut -c1-8)"
    done
    ;;
esac
