#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing, so a
# second run starts at once. Sourced by run.sh and test.sh.

# What the two programs need to build and run (wx3.2-i18n: wx's own texts in German; liburing:
# the content comparison's reads of many small files; libfmt-dev only at build time, its
# header-only form fills the string table's texts; libssl-dev: libcrypto's SHA-256 for the digests
# of a tree on another machine; libarchive-dev: the mtree reader of manifests).
DOLVANIK_PROGRAM_PACKAGES=(cmake g++ make pkg-config libicu-dev liburing-dev libfmt-dev
    libwxgtk3.2-dev wx3.2-i18n libssl-dev libarchive-dev)
# What the tests, the fuzzer and the benchmarks need besides; desktop-file-utils, appstream,
# man-db and bash-completion check what `cmake --install` puts in place, locales makes the
# German locale of the locale test, openssh-server and openssh-client the sshd that the test of a
# tree on another machine starts for itself, libarchive-tools the bsdtar whose mtree the manifest
# test reads back.
DOLVANIK_TEST_PACKAGES=(libgtest-dev xvfb xauth xdotool xclip imagemagick clang libclang-rt-14-dev
    poppler-utils ghostscript desktop-file-utils appstream man-db bash-completion locales
    openssh-server openssh-client libarchive-tools)

# Installs the given packages where missing.
dolvanik_install_missing() {
    local missing=()
    local package
    for package in "$@"; do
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

# Everything: the programs, the tests, and any further packages given.
dolvanik_ensure_packages() {
    dolvanik_install_missing "${DOLVANIK_PROGRAM_PACKAGES[@]}" "${DOLVANIK_TEST_PACKAGES[@]}" "$@"
}

# Only what the two programs need.
dolvanik_ensure_program_packages() {
    dolvanik_install_missing "${DOLVANIK_PROGRAM_PACKAGES[@]}"
}
