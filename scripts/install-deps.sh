#!/usr/bin/env bash
# Installs every Debian package of scripts/packages.txt that is not installed yet.
# Runs unattended (no questions, no stdin); apt-get update runs only when something is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="$here/packages.txt"

missing=()
while IFS= read -r line || [[ -n "$line" ]]; do
    name="${line%%#*}"
    name="$(echo "$name" | tr -d '[:space:]')"
    [[ -z "$name" ]] && continue
    status="$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)"
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$name")
    fi
done < "$list"

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ "$(id -u)" -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update </dev/null
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
