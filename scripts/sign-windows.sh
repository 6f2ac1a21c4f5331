#!/usr/bin/env bash
# Signs Windows binaries in place with Authenticode (SHA-256), using Debian's
# osslsigncode and the code-signing certificate named in the environment:
#   VELTRANO_SIGN_CERT      the certificate (PEM; the chain may follow it)
#   VELTRANO_SIGN_KEY       its private key (PEM)
#   VELTRANO_SIGN_PASSWORD  the key's password, when it has one (optional)
# A file signed already gets the new signature in place of the old one, so
# signing twice is harmless. scripts/make-installer.sh calls it for the module
# and the Standalone, and makensis for the installer and its uninstaller.
#
# Usage: scripts/sign-windows.sh FILE...
set -euo pipefail

: "${VELTRANO_SIGN_CERT:?name the certificate in VELTRANO_SIGN_CERT}"
: "${VELTRANO_SIGN_KEY:?name its key in VELTRANO_SIGN_KEY}"
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }

# The password goes through a file only this user can read, never on a
# command line others can see (osslsigncode 2.5, Debian 12's, reads no pipe).
password=()
if [ -n "${VELTRANO_SIGN_PASSWORD:-}" ]; then
    secret=$(mktemp)
    trap 'rm -f "$secret"' EXIT
    printf '%s' "$VELTRANO_SIGN_PASSWORD" > "$secret"
    password=(-readpass "$secret")
fi

for file in "$@"; do
    signed=$file.signing
    osslsigncode sign -certs "$VELTRANO_SIGN_CERT" -key "$VELTRANO_SIGN_KEY" "${password[@]}" \
        -h sha256 -n Veltrano -in "$file" -out "$signed" > "$signed.log" 2>&1 \
        || { cat "$signed.log" >&2; rm -f "$signed" "$signed.log"; echo "could not sign $file" >&2; exit 1; }
    rm -f "$signed.log"
    mv -f "$signed" "$file"
done
