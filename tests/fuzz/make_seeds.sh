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
    # The first byte chooses the drive: 0 the disc image, 1 none, 2 one that is not there.
    printf '\0open cdaudio\nset cdaudio time format tmsf\nstatus cdaudio current track\nstatus cdaudio number of tracks\nstatus cdaudio mode\nplay cdaudio\nstatus cdaudio position track 3\nplay cdaudio from 03:00:00:00\nstatus cdaudio current track\nstop cdaudio\nclose cdaudio' > "$out/monitor"
    printf '\1open cdaudio\nstatus cdaudio current track\nstatus cdaudio position track 1\nplay cdaudio from Error:263\nstop cdaudio\nclose cdaudio' > "$out/no-drive"
    printf '\2OPEN CDAUDIO\nStatus CDAudio Mode\nplay cdaudio' > "$out/missing-drive"
    # Files by short names (the target's folder holds a.wav, b.mp3 and c.txt).
    printf '\1open "b.mp3" type MPEGVideo Alias MP3Play\nplay MP3Play from 0\nstatus MP3Play mode\nstop MP3Play\nplay MP3Play\nclose MP3Play' > "$out/mp3"
    printf '\1open "a.wav" type MPEGVideo Alias W\nstatus W mode\nplay W\nclose W\nopen "c.txt" type MPEGVideo Alias T' > "$out/files"
    for c in "status MP3Play mode" "play M from 0" "close \"a b\"" "play cdaudio from 02:00:00:00 to 03:00:00:00"; do
      printf '\0%s' "$c" > "$out/$(echo "$c" | md5sum | cut -c1-8)"
    done
    ;;
  fuzz_cue_sheet)
    # The target's folder holds a.bin (12 sectors), b.bin (5.5 sectors) and c.bin (one byte).
    printf 'FILE "a.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:04\n    INDEX 01 00:00:06\n' > "$out/one-file"
    printf '\xef\xbb\xbfFILE "a.bin" BINARY\r\n TRACK 01 MODE1/2352\r\n  INDEX 01 00:00:00\r\nFILE "b.bin" MOTOROLA\r\n TRACK 02 AUDIO\r\n  PREGAP 00:02:00\r\n  INDEX 01 00:00:00\r\n  POSTGAP 00:00:10\r\n' > "$out/per-track"
    printf 'FILE a.bin BINARY\n TRACK 01 CDG\n  INDEX 01 00:00:00\nFILE "c.bin" BINARY\n TRACK 02 AUDIO\n  INDEX 00 00:00:00\n  INDEX 01 00:00:00\n' > "$out/cdg"
    ;;
  fuzz_wave_repair)
    printf 'RIFF\x2d\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x11\x2b\0\0\x11\x2b\0\0\1\0\x08\0data\x05\0\0\0\x80\x90\xa0\x90\x80' > "$out/odd8"
    printf 'RIFF\x30\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x44\xac\0\0\x10\xb1\2\0\4\0\x10\0LIST\x03\0\0\0abc\0data\x09\0\0\0\1\2\3\4\5\6\7\x08\x09' > "$out/stray"
    printf 'RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x44\xac\0\0\x88\x58\1\0\3\0\x18\0data\xff\xff\0\0\1\2\3' > "$out/longer-than-file"
    ;;
  fuzz_cache_files)
    # Two bytes of picture size, then how the kept file is changed: cut, a byte flipped, grown, replaced.
    printf '\3\5\0\0\20' > "$out/cut"
    printf '\7\7\1\0\3' > "$out/flip"
    printf '\1\1\2\0\0more' > "$out/grown"
    printf '\17\17\3\0\0anything at all' > "$out/other"
    ;;
  fuzz_windows_command_line)
    # UTF-16 units: a quoted path with a blank, then /s; a bare path and /p 1234.
    printf '"\0C\0:\0\\\0a\0 \0b\0\\\0T\0.\0s\0c\0r\0"\0 \0/\0s\0' > "$out/quoted"
    printf 'T\0.\0s\0c\0r\0 \0 \0/\0p\0 \0001\0002\0003\0004\0' > "$out/bare"
    ;;
  fuzz_registry_file)
    # The first four bytes are the value set; the rest is the file.
    printf '\1\0\0\0REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"ScreenSaveUsePassword"=dword:00000000\n"H"=hex:01,02,\\\n  03\n' > "$out/plain"
    printf '\0\0\0\0# note\n\x01\n[HKEY_CURRENT_USER\\Other]\n"A"="b"\n\n[-HKEY_CURRENT_USER\\Other]\n"ScreenSaveUsePassword"=dword:zz\n' > "$out/odd"
    printf '\2\0\0\0\xff\xfeW\0i\0n\0\r\0\n\0[\0H\0]\0\r\0\n\0' > "$out/utf16"
    ;;
  fuzz_pam_stack)
    # Bytes that choose lines of a grammar: a few stacks to start from.
    printf '\x01\x05\x00\x05\x02\x00\x00\x00\x00\x01\x05\x01\x00\x00' > "$out/required"
    printf '\x03\x00\x0b\x07\x00\x00\x00\x00\x00\x00' > "$out/include"
    printf '\x02\x02\x01\x00\x00\x01\x00\x02\x03\x00\x03\x01\x05\x05\x01\x02\x00\x00\x01\x03\x00\x00' > "$out/brackets"
    ;;
  fuzz_auth_protocol)
    # The first byte cuts the stream into pieces; then packets of a type, a 2-byte length, text.
    printf '\x03P\0\x09Password:I\0\x04helloE\0\x03badR\0\x16Authentication failure' > "$out/rejected"
    printf '\x07Q\0\x05Code:P\0\x09Password:A\0\0' > "$out/accepted"
    printf '\x01X\0\x20Your password expires right now.' > "$out/expired"
    printf '\x05P\0\x09Password:D\0\x0fAccount locked.Z\0\0' > "$out/broken"
    ;;
  fuzz_window_ids)
    for w in "12582919" "0x00c00007" "0X1F" "0" "0x" "4294967296" "-5" " 12" "0x1g"; do printf '%s' "$w" > "$out/$(echo "$w" | md5sum | cut -c1-8)"; done
    ;;
  fuzz_picture_decoder)
    cp "$root"/assets/pictures/{hand.png,mark_on.png,icon.png,preview.jpg,texture02.jpg,texture08.jpg} "$out/"
    ;;
esac
