; The Windows installer: the program with the Qt and runtime DLLs it needs,
; the browser add-on folder, a Start-menu entry with the icon and an
; uninstaller, installed for the current user only, so no administrator
; rights are asked for. /S installs (and the uninstaller removes) silently.
;
; makensis -DVERSION=<x.y.z> -DSTAGE=<folder with everything to install>
;          -DICON=<quorvel.ico> -DOUTFILE=<quorvel-x.y.z-setup.exe> quorvel.nsi
; The stage folder comes from packaging/windows/CMakeLists.txt; every file in
; it is installed, and the uninstaller removes exactly what was installed.

; A 64-bit installer for a 64-bit program: it also runs where 32-bit
; programs cannot (a Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

Name "Quorvel"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Quorvel"
InstallDirRegKey HKCU "Software\Quorvel" "InstallFolder"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quorvel"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Quorvel installer"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; An update is started by the program, which ends itself right after: its
; files may still be in use for a moment.
!macro WaitForProgram
  StrCpy $1 0
  wait:
    IfFileExists "$INSTDIR\quorvel.exe" 0 free
    ClearErrors
    FileOpen $0 "$INSTDIR\quorvel.exe" a
    IfErrors 0 opened
    IntOp $1 $1 + 1
    IntCmp $1 50 free
    Sleep 200
    Goto wait
  opened:
    FileClose $0
  free:
!macroend

Section "Quorvel"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !insertmacro WaitForProgram
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Quorvel.lnk" "$INSTDIR\quorvel.exe" "" "$INSTDIR\quorvel.ico" 0
  WriteRegStr HKCU "Software\Quorvel" "InstallFolder" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quorvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvel.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The program's own data (the study record in AppData) is the user's and stays.
Section "Uninstall"
  SetShellVarContext current
  !insertmacro WaitForProgram
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quorvel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Quorvel"
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Quorvel"
SectionEnd
