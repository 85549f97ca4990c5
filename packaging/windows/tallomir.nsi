; The Windows installer: installs the program, the demo templates beside it
; and the license, per user or per machine (asked, or /CurrentUser or
; /AllUsers on the command line), with a Start-menu shortcut, on request a
; start at login (or /Autostart), and an uninstaller that removes what the
; installer wrote and nothing else: never the voices home in
; Documents\Tallomir, nor a file of the user's in the install folder.
; scripts/package-windows.sh passes:
;   /DVERSION=x.y.z /DSTAGE=<installed tree> /DOUTFILE=<setup.exe> /DICON=<tallomir.ico>
;   /DFILES=<files.nsh: the macros that install, look for and remove the files by name>

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "Tallomir"
!define PUBLISHER "The Tallomir developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallomir"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

; The multi-user header asks for the highest level the user has: a plain user
; installs for himself without a prompt, an administrator is asked to elevate
; and may install for everyone. The uninstaller asks alike, so Settings can
; remove a per-machine install. Nothing may override this level afterwards.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include /CHARSET=UTF8 "${FILES}"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_LICENSE "${STAGE}/license.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The command that starts the program at login, as the Start-menu shortcut
; starts it, with Run pressed and the window hidden behind the tray icon.
!define AUTOSTART_COMMAND '"$INSTDIR\tallomir.exe" --voices-home --run --hidden'
; What an earlier version wrote there, removed by this uninstaller too.
!define EARLIER_AUTOSTART_COMMAND '"$INSTDIR\tallomir.exe" --voices-home --run'

Var foreign

; Files of the names the installer writes that are in the chosen folder
; already and were not put there by an earlier install of Tallomir: the user's.
Function FindForeignFiles
    StrCpy $foreign ""
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        Return
    ${EndIf}
    !insertmacro FindInstalledFiles $foreign
FunctionEnd

; Replacing the user's files is asked, never done silently: a silent install
; into such a folder fails and writes nothing.
Function ConfirmReplacing
    Call FindForeignFiles
    ${If} $foreign == ""
        Return
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
        "$INSTDIR already holds files that Tallomir did not install, of the names its own have:$\r$\n$foreign$\r$\nReplace them?" \
        /SD IDNO IDYES replace
    Abort
replace:
FunctionEnd

Function DirectoryLeave
    Call ConfirmReplacing
FunctionEnd

Section "Tallomir" SecProgram
    SectionIn RO
    ${If} ${Silent}
        Call ConfirmReplacing
    ${EndIf}
    !insertmacro InstallFiles
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; As the Linux menu entry: started from the Start menu, the program plays
    ; from its voices home.
    CreateShortCut "$SMPROGRAMS\Tallomir.lnk" "$INSTDIR\tallomir.exe" "--voices-home" "$INSTDIR\tallomir.exe" 0

    SectionGetSize ${SecProgram} $0
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallomir.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Per user even in a per-machine install: whoever installs chooses it for himself.
Section /o "Start Tallomir at login, playing" SecAutostart
    WriteRegStr HKCU "${RUN_KEY}" "${NAME}" '${AUTOSTART_COMMAND}'
SectionEnd

Var chosen

Function .onInit
    ; The header sets the folder of the install mode; one chosen with /D= stands.
    StrCpy $chosen $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $chosen != ""
        StrCpy $INSTDIR $chosen
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/Autostart" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecAutostart}
    ${EndIf}
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

; Only what the installer wrote, by name, then the folders it made if they are
; empty: a file the user put beside them keeps its folder.
Section "Uninstall"
    Delete "$SMPROGRAMS\Tallomir.lnk"
    ReadRegStr $0 HKCU "${RUN_KEY}" "${NAME}"
    ${If} $0 == '${AUTOSTART_COMMAND}'
    ${OrIf} $0 == '${EARLIER_AUTOSTART_COMMAND}'
        DeleteRegValue HKCU "${RUN_KEY}" "${NAME}"
    ${EndIf}
    !insertmacro RemoveInstalledFiles
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
