; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer, made by tools/windows.sh with makensis: it installs the folder that the
; script staged (STAGE) for the user alone, without administrator rights, adds a Start menu
; entry and an uninstaller listed in Apps & features, and offers the editor for ZSNES states
; (.zst, .zs1 to .zs9) in Explorer's Open with; only when the player ticks it does the editor
; become their program for those files, and only for names that have none yet.
; Defines: VERSION, STAGE (the folder to install), OUTFILE, ICON, LICENSE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh

!define NAME "Duskvale Save State Editor"
!define EXE "duskvale-editor.exe"
!define PROGID "DuskvaleEditor.ZsnesState"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\duskvale-editor"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "Software\duskvale-editor" "InstallDir"
BrandingText "${NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

; The ZSNES state names, each offered in Open with; with the second section ticked, made to open
; in the editor where no program is chosen for them yet.
!macro ForEachExtension MACRO
    !insertmacro ${MACRO} ".zst"
    !insertmacro ${MACRO} ".zs1"
    !insertmacro ${MACRO} ".zs2"
    !insertmacro ${MACRO} ".zs3"
    !insertmacro ${MACRO} ".zs4"
    !insertmacro ${MACRO} ".zs5"
    !insertmacro ${MACRO} ".zs6"
    !insertmacro ${MACRO} ".zs7"
    !insertmacro ${MACRO} ".zs8"
    !insertmacro ${MACRO} ".zs9"
!macroend
!macro Offer EXTENSION
    WriteRegStr HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}" ""
!macroend
!macro MakeDefault EXTENSION
    ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
    ${If} $0 == ""
        WriteRegStr HKCU "Software\Classes\${EXTENSION}" "" "${PROGID}"
    ${EndIf}
!macroend
!macro Withdraw EXTENSION
    DeleteRegValue HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}\OpenWithProgids"
    ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue HKCU "Software\Classes\${EXTENSION}" ""
    ${EndIf}
    DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}"
!macroend

Section "!${NAME}" SecProgram
    SectionIn RO
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}"
    WriteRegStr HKCU "Software\duskvale-editor" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Duskvale editor team"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; The program's file type, which Open with offers for ZSNES states.
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "ZSNES save state"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
    WriteRegStr HKCU "Software\Classes\Applications\${EXE}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
    WriteRegStr HKCU "Software\Classes\Applications\${EXE}" "FriendlyAppName" "${NAME}"
    !insertmacro ForEachExtension Offer
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Open ZSNES states (.zst, .zs1 to .zs9) with the editor" SecTypes
    !insertmacro ForEachExtension MakeDefault
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    !insertmacro ForEachExtension Withdraw
    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    DeleteRegKey HKCU "Software\Classes\Applications\${EXE}"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\tls"
    RMDir /r "$INSTDIR\translations"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\${EXE}"
    Delete "$INSTDIR\qt.conf"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\duskvale-editor"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
