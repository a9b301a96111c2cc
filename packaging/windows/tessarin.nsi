; Tessarin's setup program for Windows, made by makensis on Debian (the build passes the
; version, the folder of the files to install, the licence and the icon).
;
; It installs for the user who runs it, with no administrator: the program into
; %LOCALAPPDATA%\Programs\Tessarin (or the folder the user chooses; an upgrade goes where the
; program already is), "Tessarin settings" into the user's Start menu, and an uninstaller
; under the user's Uninstall key. Its pages speak Japanese or English by the user's language.
; The finish page asks whether Tessarin becomes the screen saver (SCRNSAVE.EXE under
; HKCU\Control Panel\Desktop, as right-click > Install does; ticked) and offers to open the
; settings. The saver chosen before is remembered, and the uninstaller gives it back when the
; setting still names Tessarin. The uninstaller keeps the user's settings (Tessarin.ini)
; unless asked to remove them. Both run silently with /S: the setup then makes Tessarin the
; screen saver, the uninstaller keeps the settings.
;   makensis -DVERSION=x.y.z -DFILES=<folder> -DLICENSE=<file> -DICON=<file.ico> -DOUTFILE=<setup.exe> tessarin.nsi

Target amd64-unicode  ; a 64-bit setup, as the program is (Windows x64, and Wine without its 32-bit part)
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Tessarin ${VERSION}"
OutFile "${OUTFILE}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin"
!define DESKTOP_KEY "Control Panel\Desktop"

InstallDir "$LOCALAPPDATA\Programs\Tessarin"
; An upgrade or a repair goes into the folder the program is in, chosen or not.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Tessarin"
VIAddVersionKey /LANG=0 "FileDescription" "Tessarin setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Tessarin developers, GPL-3.0-or-later"

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "$(WelcomeTitle)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The first box makes Tessarin the screen saver (ticked); the second opens its settings.
!define MUI_FINISHPAGE_RUN ""
!define MUI_FINISHPAGE_RUN_TEXT "$(UseAsScreenSaver)"
!define MUI_FINISHPAGE_RUN_FUNCTION UseAsScreenSaver
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenSettings)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenSettings
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.ConfirmPage un.ConfirmLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString WelcomeTitle ${LANG_ENGLISH} "Welcome to Tessarin ${VERSION}"
LangString WelcomeTitle ${LANG_JAPANESE} "Tessarin ${VERSION} へようこそ"
LangString UseAsScreenSaver ${LANG_ENGLISH} "Use Tessarin as my screen saver"
LangString UseAsScreenSaver ${LANG_JAPANESE} "Tessarinをスクリーンセーバーにする"
LangString OpenSettings ${LANG_ENGLISH} "Open Tessarin's settings"
LangString OpenSettings ${LANG_JAPANESE} "Tessarinの設定を開く"
LangString SettingsShortcutText ${LANG_ENGLISH} "The settings of the Tessarin screen saver"
LangString SettingsShortcutText ${LANG_JAPANESE} "Tessarinスクリーンセーバーの設定"
LangString RemovesFrom ${LANG_ENGLISH} "Tessarin will be removed from this folder:"
LangString RemovesFrom ${LANG_JAPANESE} "Tessarinを次のフォルダーから削除します:"
LangString AlsoRemoveSettings ${LANG_ENGLISH} "Also remove my settings"
LangString AlsoRemoveSettings ${LANG_JAPANESE} "設定も削除する"
LangString ConfirmTitle ${LANG_ENGLISH} "Uninstall Tessarin"
LangString ConfirmTitle ${LANG_JAPANESE} "Tessarinのアンインストール"
LangString ConfirmSubtitle ${LANG_ENGLISH} "Your settings are kept unless you tick the box."
LangString ConfirmSubtitle ${LANG_JAPANESE} "チェックしなければ設定は残ります。"

Section "Tessarin"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}\Tessarin.scr"
  File "${FILES}\Vantorel1.x"
  File "${FILES}\Vantorel2.x"
  File "${FILES}\Tessarin.html"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcut's name stays the same in every language, so that an uninstaller run in
  ; another one finds it.
  CreateShortCut "$SMPROGRAMS\Tessarin settings.lnk" "$INSTDIR\Tessarin.scr" "/c" "$INSTDIR\Tessarin.scr" 0 \
    SW_SHOWNORMAL "" "$(SettingsShortcutText)"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tessarin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tessarin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://tessarin.github.io/"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tessarin.scr"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size Programs and Features shows, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Tessarin becomes the user's screen saver; the one chosen before is remembered for the
; uninstaller (an upgrade keeps what the first install remembered).
Function UseAsScreenSaver
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 != "$INSTDIR\Tessarin.scr"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Tessarin.scr"
FunctionEnd

Function OpenSettings
  Exec '"$INSTDIR\Tessarin.scr" /c'
FunctionEnd

; A silent setup shows no finish page: it does what the page does when left as it is.
Function .onInstSuccess
  ${If} ${Silent}
    Call UseAsScreenSaver
  ${EndIf}
FunctionEnd

Var RemoveSettingsBox
Var RemoveSettings

Function un.ConfirmPage
  !insertmacro MUI_HEADER_TEXT "$(ConfirmTitle)" "$(ConfirmSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "$(RemovesFrom)"
  Pop $0
  ${NSD_CreateText} 0 14u 100% 12u "$INSTDIR"
  Pop $0
  SendMessage $0 ${EM_SETREADONLY} 1 0
  ${NSD_CreateCheckbox} 0 40u 100% 12u "$(AlsoRemoveSettings)"
  Pop $RemoveSettingsBox
  ${NSD_SetFocus} $RemoveSettingsBox
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
  nsDialogs::Show
FunctionEnd

Function un.ConfirmLeave
  ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The screen saver chosen before Tessarin, when the setting still names Tessarin.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\Tessarin.scr"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${If} $1 == ""
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $1
    ${EndIf}
  ${EndIf}

  Delete "$SMPROGRAMS\Tessarin settings.lnk"
  Delete "$INSTDIR\Tessarin.scr"
  Delete "$INSTDIR\Vantorel1.x"
  Delete "$INSTDIR\Vantorel2.x"
  Delete "$INSTDIR\Tessarin.html"
  Delete "$INSTDIR\LICENSE.txt"
  ; Texture files a run could not clear, beside the program and in the user's own folder.
  Delete "$INSTDIR\Vantorel??.bmp"
  Delete "$LOCALAPPDATA\Tessarin\Vantorel??.bmp"
  ; The user's settings only when asked (a silent uninstall keeps them, as before a reinstall).
  ${If} $RemoveSettings == ${BST_CHECKED}
    Delete "$INSTDIR\Tessarin.ini"
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; The markers of texture files in use, kept in the user's own Tessarin folder.
  Delete "$LOCALAPPDATA\Tessarin\run\textures-*.use"
  RMDir "$LOCALAPPDATA\Tessarin\run"
  RMDir "$LOCALAPPDATA\Tessarin"
  RMDir "$LOCALAPPDATA\Programs"  ; made by the setup when the user had none; only when empty
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
