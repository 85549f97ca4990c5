; The Windows installer: installs the program, the demo templates beside it
; and the license, per user or per machine (asked, or /CurrentUser or
; /AllUsers on the command line), with a Start-menu shortcut and an
; uninstaller that removes all but the voices home in Documents\Tallomir.
; scripts/package-windows.sh passes:
;   /DVERSION=x.y.z /DSTAGE=<installed tree> /DOUTFILE=<setup.exe> /DICON=<tallomir.ico>

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "Tallomir"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallomir"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!insertmacro MUI_PAGE_LICENSE "${STAGE}/license.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Tallomir"
    SetOutPath "$INSTDIR"
    File "${STAGE}/tallomir.exe"
    File "${STAGE}/license.txt"
    SetOutPath "$INSTDIR\demo"
    File /r "${STAGE}/demo/*"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; As the Linux menu entry: started from the Start menu, the program plays
    ; from its voices home.
    CreateShortCut "$SMPROGRAMS\Tallomir.lnk" "$INSTDIR\tallomir.exe" "--voices-home" "$INSTDIR\tallomir.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallomir.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: the voices home lives elsewhere and
; stays, and a file the user added to the install folder keeps the folder.
Section "Uninstall"
    Delete "$SMPROGRAMS\Tallomir.lnk"
    Delete "$INSTDIR\tallomir.exe"
    Delete "$INSTDIR\license.txt"
    RMDir /r "$INSTDIR\demo"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
