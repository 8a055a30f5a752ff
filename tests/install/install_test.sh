#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install BUILD --prefix P` does, and
# checks what the desktop, man and bash take from there, and that the installed programs run.
# Usage: install_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2

for tool in desktop-file-validate appstreamcli man; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: source scripts/packages.sh; dolvanik_ensure_packages" >&2
        exit 1
    fi
done
bash_completion=/usr/share/bash-completion/bash_completion
if [[ ! -f $bash_completion ]]; then
    echo "bash-completion is missing: source scripts/packages.sh; dolvanik_ensure_packages" >&2
    exit 1
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/dolvanik-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log" >&2
    rm -f "$prefix.log"
    echo "FAIL: cmake --install" >&2
    exit 1
fi
rm -f "$prefix.log"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
share=$prefix/share
desktop=$share/applications/dolvanik.desktop
metainfo=$share/metainfo/io.github.dolvanik.Dolvanik.metainfo.xml

# The files in their places.
for file in bin/dolvanik bin/dolvanik-cli; do
    [[ -x $prefix/$file ]] || fail "no program $file"
done
for file in "$desktop" "$metainfo" "$share"/man/man1/{dolvanik,dolvanik-cli}.1 \
    "$share"/bash-completion/completions/{dolvanik,dolvanik-cli} \
    "$share"/icons/hicolor/scalable/apps/dolvanik.svg; do
    [[ -s $file ]] || fail "no file ${file#"$prefix"/}"
done
# Each icon at its size (width and height from the PNG header).
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/dolvanik.png
    dimensions=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null |
        awk '{ print ($1 * 2^24 + $2 * 2^16 + $3 * 2^8 + $4) "x" ($5 * 2^24 + $6 * 2^16 + $7 * 2^8 + $8) }')
    [[ $dimensions == "${size}x${size}" ]] || fail "icon ${size}x${size} is '$dimensions'"
done

# The desktop file and the AppStream data as their tools read them.
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in 'Exec=dolvanik %F' 'Icon=dolvanik' 'GenericName=Verzeichnisvergleich' \
    'Categories=Utility;FileTools;'; do
    grep -qxF "$line" "$desktop" || fail "dolvanik.desktop has no line '$line'"
done
appstreamcli validate --no-net "$metainfo" >"$prefix/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$prefix/appstream.txt")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names no release $version"

# Both man pages render, without a warning of groff.
for page in dolvanik dolvanik-cli; do
    text=$(MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1" 2>"$prefix/warnings.txt") ||
        fail "man -l $page.1"
    [[ -s $prefix/warnings.txt ]] && fail "man -l $page.1 warns: $(cat "$prefix/warnings.txt")"
    grep -q "^       $page - compare two directory trees" <<<"$text" || fail "$page(1) has no NAME line"
    grep -q "Dolvanik $version" <<<"$text" || fail "$page(1) does not carry version $version"
done

# The installed programs run: the terminal front end compares, the window program answers
# without a display.
mkdir -p "$prefix/run/d1" "$prefix/run/d2"
echo x >"$prefix/run/d1/only.txt"
[[ $("$prefix/bin/dolvanik-cli" --version) == "dolvanik-cli $version" ]] || fail "dolvanik-cli --version"
output=$(XDG_CONFIG_HOME=$prefix/run "$prefix/bin/dolvanik-cli" --quiet "$prefix/run/d1" \
    "$prefix/run/d2" 2>/dev/null)
status=$?
[[ $status == 1 && $output == $'1\tonly.txt' ]] ||
    fail "dolvanik-cli on two trees: status $status, output '$output'"
[[ $(DISPLAY='' WAYLAND_DISPLAY='' "$prefix/bin/dolvanik" --version) == "dolvanik $version" ]] ||
    fail "dolvanik --version"

# Bash completion: what bash offers at the end of a command line, in a directory with two
# directories and a file.
complete_line() {
    local program=$1 line=$2
    (cd "$prefix/run" && bash -c '
        source "$1"
        source "$2"
        COMP_LINE=$3
        COMP_POINT=${#COMP_LINE}
        # The words as bash splits them for completion: at blanks, and around "=".
        read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
        [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        "$4" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
            2>/dev/null
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "
    ' _ "$bash_completion" "$share/bash-completion/completions/$program" "$line" \
        "_${program//-/_}")
}
touch "$prefix/run/file.txt"
while IFS='|' read -r program line expected; do
    got=$(complete_line "$program" "$line")
    [[ $got == "$expected" ]] || fail "completion of '$line': '$got', not '$expected'"
done <<'CASES'
dolvanik-cli|dolvanik-cli --algorithm=|0 1
dolvanik-cli|dolvanik-cli --algorithm |0 1
dolvanik-cli|dolvanik-cli --q|--quiet
dolvanik-cli|dolvanik-cli --n|--no-subdirs --null
dolvanik-cli|dolvanik-cli --all |d1 d2 file.txt
dolvanik-cli|dolvanik-cli --manifest |d1 d2
dolvanik-cli|dolvanik-cli --m|--manifest= --move=
dolvanik-cli|dolvanik-cli -- --|
dolvanik|dolvanik --c|--compare
dolvanik|dolvanik |d1 d2 file.txt
CASES

# The Debian package carries the same files and names its libraries' packages.
if [[ -f $build/CPackConfig.cmake ]] && command -v dpkg-deb >/dev/null; then
    if (cd "$prefix" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$prefix/deb" \
        >"$prefix/cpack.log" 2>&1); then
        deb=$(ls "$prefix"/deb/dolvanik_*.deb 2>/dev/null | head -n 1)
        contents=$(dpkg-deb -c "$deb" 2>/dev/null | awk '{ print $NF }')
        for file in ./usr/bin/dolvanik ./usr/bin/dolvanik-cli \
            ./usr/share/applications/dolvanik.desktop \
            ./usr/share/metainfo/io.github.dolvanik.Dolvanik.metainfo.xml \
            ./usr/share/man/man1/dolvanik-cli.1 ./usr/share/icons/hicolor/48x48/apps/dolvanik.png \
            ./usr/share/bash-completion/completions/dolvanik-cli; do
            grep -qxF "$file" <<<"$contents" || fail "the package has no $file"
        done
        depends=$(dpkg-deb -f "$deb" Depends 2>/dev/null)
        for package in libwxgtk3.2-1 libicu72 liburing2 wx3.2-i18n; do
            grep -q "$package" <<<"$depends" || fail "the package does not depend on $package"
        done
    else
        fail "cpack -G DEB: $(tail -n 5 "$prefix/cpack.log")"
    fi
fi

if ((failures > 0)); then
    echo "install test: $failures checks failed" >&2
    exit 1
fi
echo "install test: everything in place"
