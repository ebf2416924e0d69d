#!/usr/bin/env bash
# Installs every Debian package of the lists given (files of scripts/, one package a line) that
# is not installed yet; with no list, those building and running the program need:
#   scripts/install-deps.sh [packages-run.txt] [packages.txt]
# Runs unattended (no questions, no stdin); apt-get update runs only when something is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$@")
[[ ${#lists[@]} -eq 0 ]] && lists=(packages-run.txt)

missing=()
for list in "${lists[@]}"; do
    while IFS= read -r line || [[ -n "$line" ]]; do
        name="${line%%#*}"
        name="$(echo "$name" | tr -d '[:space:]')"
        [[ -z "$name" ]] && continue
        status="$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)"
        if [[ "$status" != "install ok installed" && " ${missing[*]} " != *" $name "* ]]; then
            missing+=("$name")
        fi
    done < "$here/$list"
done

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
