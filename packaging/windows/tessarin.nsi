; Tessarin's setup program for Windows, made by makensis on Debian (the build passes the
; version and the folder of the files to install).
;
; It installs for the user who runs it, with no administrator: the program into
; %LOCALAPPDATA%\Programs\Tessarin, "Tessarin settings" into the user's Start menu, and
; Tessarin as the user's screen saver (SCRNSAVE.EXE under HKCU\Control Panel\Desktop, as
; right-click > Install does). It registers its uninstaller under the user's Uninstall key.
; Both run silently with /S. The uninstaller removes everything the setup put in place, the
; settings and texture files the saver wrote, and gives the screen saver back to none when
; Tessarin was the one chosen.
;   makensis -DVERSION=x.y.z -DFILES=<folder> -DOUTFILE=<setup.exe> tessarin.nsi

Target amd64-unicode  ; a 64-bit setup, as the program is (Windows x64, and Wine without its 32-bit part)
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Tessarin"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tessarin"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tessarin"
VIAddVersionKey "FileDescription" "Tessarin setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Tessarin developers"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin"
!define DESKTOP_KEY "Control Panel\Desktop"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tessarin"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}\Tessarin.scr"
  File "${FILES}\Vantorel1.x"
  File "${FILES}\Vantorel2.x"
  File "${FILES}\Tessarin.html"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The user's screen saver from now on.
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Tessarin.scr"

  CreateShortCut "$SMPROGRAMS\Tessarin settings.lnk" "$INSTDIR\Tessarin.scr" "/c" "$INSTDIR\Tessarin.scr" 0 \
    SW_SHOWNORMAL "" "The settings of the Tessarin screen saver"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tessarin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tessarin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tessarin.scr"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; No longer the screen saver, when it still is.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  StrCmp $0 "$INSTDIR\Tessarin.scr" 0 +2
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"

  Delete "$SMPROGRAMS\Tessarin settings.lnk"
  Delete "$INSTDIR\Tessarin.scr"
  Delete "$INSTDIR\Vantorel1.x"
  Delete "$INSTDIR\Vantorel2.x"
  Delete "$INSTDIR\Tessarin.html"
  ; What the saver wrote beside itself: its settings and, after a run that could not clear
  ; them, its texture files.
  Delete "$INSTDIR\Tessarin.ini"
  Delete "$INSTDIR\Vantorel??.bmp"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; The markers of texture files in use, kept in the user's own Tessarin folder.
  Delete "$LOCALAPPDATA\Tessarin\run\textures-*.use"
  RMDir "$LOCALAPPDATA\Tessarin\run"
  RMDir "$LOCALAPPDATA\Tessarin"
  RMDir "$LOCALAPPDATA\Programs"  ; made by the setup when the user had none; only when empty
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
