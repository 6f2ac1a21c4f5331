#!/usr/bin/env bash
# What a host and Windows read in the VST3 module file before running any of
# its code, as the mingw-w64 binutils read it:
#   exports    ExitDll @1, GetPluginFactory @2, InitDll @3, ordinal base 1,
#              the export directory naming the module Veltrano.vst3
#   imports    only DLLs that every Windows installation has
#   resources  a version resource of VERSION, and a manifest
# Usage: module-file.sh exports|imports|resources MODULE OBJDUMP WINDRES VERSION
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/lib/common.sh"

check=$1 module=$2 objdump=$3 windres=$4 version=$5
headers=$("$objdump" -p "$module")

case "$check" in
    exports)
        # "ordinal name" pairs. objdump numbers the entries from 0 (ordinal
        # minus the ordinal base).
        exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                       table && NF == 0 { table = 0 }
                       table { gsub(/[][]/, " "); print $1 + 1, $2 }' <<< "$headers" | sort -n)
        echo "Exports: $(echo $exports)"
        [ "$exports" = $'1 ExitDll\n2 GetPluginFactory\n3 InitDll' ] \
            || fail "exports are not ExitDll @1, GetPluginFactory @2, InitDll @3"
        grep -Eq '^Ordinal Base[[:space:]]+1$' <<< "$headers" || fail "the ordinal base is not 1"
        grep -Eq '^Name[[:space:]]+[0-9a-f]+ Veltrano\.vst3$' <<< "$headers" \
            || fail "the export directory does not name the module Veltrano.vst3"
        ;;
    imports)
        system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|winmm|ws2_32|wsock32|wininet|rpcrt4|dxgi|d2d1|dwrite|opengl32|msvcrt|crypt32|iphlpapi|setupapi|winhttp|netapi32|dwmapi|uxtheme)\.dll$'
        imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers" | tr 'A-Z' 'a-z' | sort -u)
        echo "Imports: $(echo $imports)"
        [ -n "$imports" ] || fail "objdump lists no imports at all"
        foreign=$(grep -Ev "$system_dlls" <<< "$imports" || true)
        [ -z "$foreign" ] || fail "the module imports DLLs Windows does not ship: $(echo $foreign)"
        ;;
    resources)
        # The suite reads them back through the Windows API under Wine; here
        # only that they are there, as the resource compiler decodes them.
        resources=$("$windres" -i "$module" -O rc | tr -d '\0')
        sed -n '/VERSIONINFO/,/^END/p' <<< "$resources"
        grep -Eq "^ FILEVERSION ${version//./, }, 0$" <<< "$resources" || fail "no version resource of $version"
        grep -Fq 'VALUE "ProductName", "Veltrano"' <<< "$resources" || fail "the version resource names no product Veltrano"
        grep -Eq '^[0-9]+ 24 ' <<< "$resources" || fail "no manifest (resource type 24)"
        ;;
    *)
        echo "module-file.sh: no check '$check' (exports, imports, resources)" >&2
        exit 2
        ;;
esac
finish "The module's $check are right"
