; The Windows installer, made by scripts/make-installer.sh with Debian's
; makensis (3.08 or later):
;   makensis -DVERSION=x.y.z -DSTAGE=<folder> -DLISTS=<folder> -DOUTFILE=<setup.exe>
;            [-DSIGN=<command>] Veltrano.nsi
; STAGE holds the files plugin/packaging/layout.txt names. LISTS holds what
; make-installer.sh wrote from that layout: install-files.nsh and
; uninstall-files.nsh, each file's way in and out, so that the uninstaller
; removes exactly what was installed and never a preset the user saved next to
; them, and bundle.nsh, which defines BUNDLE_DIR, the installed VST3 bundle.
; SIGN, when given, is run on the uninstaller and on the installer as they are
; written (`SIGN file`), and must succeed.
;
; An installed version, older or the same, is uninstalled silently by its own
; uninstaller before the files go in: one entry in Add/Remove Programs, and
; nothing left of the old release that the new one does not ship.

!ifndef VERSION | STAGE | LISTS | OUTFILE
  !error "define VERSION, STAGE, LISTS and OUTFILE"
!endif

; A 64-bit installer for a 64-bit-only plug-in: it runs wherever the plug-in
; can, and sees the 64-bit folders and registry as they are.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Veltrano"
!define PUBLISHER "Tarvo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PRESETS_PARENT "$APPDATA\VST3 Presets"
!define PRESETS_DIR "${PRESETS_PARENT}\${PUBLISHER}\${PRODUCT}"
!include "${LISTS}\bundle.nsh"

!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}, GNU General Public License version 3"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  ; Files and registry in their 64-bit places, for every user.
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The installed version's own uninstaller knows what that version put where,
; including files this version no longer ships. It runs in place (_?=) so that
; it can be waited for; it leaves itself and its folder, removed here. Presets
; the user saved are not on its list and stay.
Function RemovePrevious
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\uninstall.exe"
    Return
  ${EndIf}
  DetailPrint "Removing the installed version from $0"
  ClearErrors
  ExecWait '"$0\uninstall.exe" /S _?=$0' $1
  ${If} ${Errors}
  ${OrIf} $1 <> 0
    MessageBox MB_OK|MB_ICONSTOP "The installed version of ${PRODUCT} could not be removed." /SD IDOK
    Abort
  ${EndIf}
  Delete "$0\uninstall.exe"
  RMDir "$0"
FunctionEnd

Section "Install"
  Call RemovePrevious

  ; Every file where the layout puts it: the plug-in in the standard VST3
  ; folder, where every host looks, the rest in INSTDIR and the presets folder.
  !include "${LISTS}\install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT} Manual.lnk" "$INSTDIR\manual.html"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "${BUNDLE_DIR}" "/S=0K" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Our folders (the bundle, the manual's pictures) go whole, the presets one
  ; by one; the folders around them are shared and go only when nothing else
  ; is left in them.
  !include "${LISTS}\uninstall-files.nsh"
  RMDir "$COMMONFILES64\VST3"
  RMDir "${PRESETS_DIR}"
  RMDir "${PRESETS_PARENT}\${PUBLISHER}"
  RMDir "${PRESETS_PARENT}"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} Manual.lnk"

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\${PUBLISHER}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
