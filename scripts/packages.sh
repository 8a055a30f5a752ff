#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing, so a
# second run starts at once. Sourced by run.sh and test.sh.
dolvanik_ensure_packages() {
    local wanted=(cmake g++ make pkg-config libicu-dev libgtest-dev libwxgtk3.2-dev
        xvfb xauth xdotool xclip imagemagick clang libclang-rt-14-dev poppler-utils ghostscript
        locales "$@")
    local missing=()
    local package
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
