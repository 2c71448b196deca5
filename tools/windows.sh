#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the editor for 64-bit Windows on Debian and packages it. Installs what it needs
# (mingw-w64, zlib for mingw, NSIS, Wine, the deb-src lines for Debian's own sources), builds a
# cross Qt (qtbase and qtwebsockets from Debian's sources, the same version as the host's Qt,
# whose moc, rcc and lrelease it uses) into a cache folder outside the checkout unless it is there
# already or DUSKVALE_WINDOWS_QT names one, cross-builds the editor and its tests in
# build-windows/, and makes duskvale-editor-VERSION-win64.zip and duskvale-editor-VERSION-setup.exe
# in build-windows/dist/, printing their two paths as its last lines.
# The cache is DUSKVALE_WINDOWS_QT_CACHE, or duskvale-editor/windows-qt in XDG_CACHE_HOME
# (~/.cache unless set); a Qt there is kept per Qt and mingw version.
# The build folder is DUSKVALE_WINDOWS_BUILD when set.
# Usage: windows.sh [qt|test]   (qt: only make sure the cross Qt is there and print its folder;
#                                test: also run the suite under Wine before packaging)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
stage=${1:-all}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
triplet=x86_64-w64-mingw32

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        unavailable "not root and no sudo here (as root, run: $*)"
    fi
}
apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 "$@"
}

# As a test, a machine where the cross Qt cannot be had skips (exit 77).
unavailable() {
    if [ "$stage" = test ]; then
        echo "$*: skipped"
        exit 77
    fi
    echo "windows.sh: $*" >&2
    exit 1
}

"$root/tools/setup.sh" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nsis wine wine64 zip \
    dpkg-dev qt6-websockets-dev >&2 || unavailable "the packages for the Windows build could not be installed"

# The Qt sources come from the host's own release: where no deb-src line is set up yet, one is
# added beside each of the system's deb lines.
sources_ready() {
    apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'
}
if ! sources_ready; then
    echo "Adding deb-src lines for Debian's sources" >&2
    lines=$(mktemp)
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -n '/^Types:/ { /deb-src/! s/^Types:.*/Types: deb-src/ }; p' \
            /etc/apt/sources.list.d/debian.sources >"$lines"
        as_root install -m 644 "$lines" /etc/apt/sources.list.d/duskvale-editor-src.sources
    fi
    if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$lines"
        as_root install -m 644 "$lines" /etc/apt/sources.list.d/duskvale-editor-src.list
    fi
    rm -f "$lines"
    apt_get update -q >&2 || true
    sources_ready || unavailable "no source of Debian's qt6-base can be had"
fi

# The compilers: the posix thread model, which std::thread and Qt need.
cxx=$triplet-g++-posix
gcc_version=$($cxx -dumpversion)
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
websockets_version=$(dpkg-query -W -f='${Version}' qt6-websockets-dev)
host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/cmake/Qt6/Qt6Config.cmake$' | head -n 1)")")
# Raised whenever the way the Qt is built below changes, so that a cached one is built anew.
recipe=1

# A CMake toolchain file for mingw-w64: what makes Qt's build and the editor's cross builds.
write_toolchain() {
    cat >"$1" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# The cross Qt: built into a temporary folder beside its place in the cache, then moved there,
# so a half-built one is never taken; a lock keeps two runs from building it at once.
build_qt() {
    local prefix=$1 work
    work="$prefix.work"
    rm -rf "$work" "$prefix.partial"
    mkdir -p "$work"
    write_toolchain "$work/toolchain.cmake"
    (
        cd "$work"
        apt-get source -q "qt6-base=$qt_version" "qt6-websockets=$websockets_version"
    ) >&2
    local base websockets
    base=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    websockets=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-websockets-*' | head -n 1)
    mkdir -p "$work/base-build" "$work/websockets-build"
    # Qt's own copies of the libraries Windows lacks; Debian's source has no wintab, so no tablet
    # events. The toolchain file is what makes it a cross build: -xplatform alone builds for
    # the host.
    (
        cd "$work/base-build"
        "$base/configure" -prefix "$prefix.partial" -qt-host-path /usr -xplatform win32-g++ \
            -device-option CROSS_COMPILE=$triplet- -release -shared -opengl desktop \
            -nomake examples -nomake tests -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype \
            -qt-harfbuzz -qt-pcre -qt-doubleconversion -no-icu -no-dbus -no-feature-sql \
            -no-feature-printsupport -no-feature-concurrent -no-feature-tabletevent \
            -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
            -DQT_HOST_PATH_CMAKE_DIR="$host_cmake"
        cmake --build . --parallel "$jobs"
        cmake --install .
    ) >&2
    (
        cd "$work/websockets-build"
        "$prefix.partial/bin/qt-configure-module" "$websockets"
        cmake --build . --parallel "$jobs"
        cmake --install .
    ) >&2
    printf 'qt6-base %s\nqt6-websockets %s\nmingw g++ %s\nrecipe %s\n' "$qt_version" \
        "$websockets_version" "$gcc_version" "$recipe" >"$prefix.partial/duskvale-build-info"
    mv "$prefix.partial" "$prefix"
    rm -rf "$work"
}

if [ -n "${DUSKVALE_WINDOWS_QT:-}" ]; then
    qt=$DUSKVALE_WINDOWS_QT
    [ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || unavailable "no cross Qt in $qt"
else
    cache=${DUSKVALE_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duskvale-editor/windows-qt}
    qt="$cache/qt-${qt_version//[:~]/_}-gcc$gcc_version-$recipe"
    mkdir -p "$cache"
    exec 9>"$cache/.lock"
    flock 9
    if [ ! -f "$qt/duskvale-build-info" ]; then
        echo "Building the cross Qt $qt_version into $qt (a few minutes; once)" >&2
        started=$(date +%s)
        build_qt "$qt"
        echo "The cross Qt took $(($(date +%s) - started)) s" >&2
    fi
    exec 9>&-
fi
if [ "$stage" = qt ]; then
    echo "$qt"
    exit 0
fi

# The editor and its tests, cross-built; the tests run under Wine through tests/wine.sh.
build=${DUSKVALE_WINDOWS_BUILD:-$root/build-windows}
mkdir -p "$build"
write_toolchain "$build/mingw.cmake.new"
if cmp -s "$build/mingw.cmake.new" "$build/mingw.cmake"; then
    rm "$build/mingw.cmake.new"
else
    mv "$build/mingw.cmake.new" "$build/mingw.cmake"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$build/mingw.cmake" \
        -DQt6LinguistTools_DIR="$host_cmake/Qt6LinguistTools" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/wine.sh;--qt;$qt" \
        -DDUSKVALE_WERROR="${DUSKVALE_WERROR:-OFF}" >&2
fi
started=$(date +%s)
cmake --build "$build" --parallel "$jobs" >&2
echo "The Windows build took $(($(date +%s) - started)) s" >&2

if [ "$stage" = test ]; then
    # The suite under Wine, in a prefix of its own made once for the whole run.
    export DUSKVALE_WINDOWS_QT=$qt
    wine_home=$(mktemp -d "${TMPDIR:-/tmp}/duskvale-wine.XXXXXX")
    export WINEPREFIX=$wine_home/prefix
    trap 'WINEPREFIX=$wine_home/prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$wine_home"' EXIT
    trap 'exit 143' TERM INT
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >/dev/null 2>&1
    wineserver -w
    started=$(date +%s)
    (cd "$build" && ctest --output-on-failure -j "${DUSKVALE_WINDOWS_TEST_JOBS:-$jobs}") >&2
    echo "The suite under Wine took $(($(date +%s) - started)) s" >&2
    # The running game from the editor under Wine, with the round trips' tools of the normal
    # build: against Debian's RetroArch (live.sh), and in a private network namespace through
    # snes9x-nwa itself and QUsb2Snes in front of it and of RetroArch (liveservers.sh). Each in
    # a prefix whose desktop takes the X display of the case; its server is ended after each,
    # since Wine makes a program's sockets in its server, which must be in the case's namespace.
    tools=$root/build/tests/emulators
    if [ -x "$tools/make_test_rom" ] && [ -x "$tools/udp_command" ] &&
        [ -x "$tools/nwa_command" ] && [ -x "$tools/usb2snes_command" ]; then
        WINEPREFIX=$wine_home/live WINEDEBUG=-all DISPLAY= wineboot -i >/dev/null 2>&1
        WINEPREFIX=$wine_home/live wineserver -w
        for run in live:window liveservers:window liveservers:window-retroarch; do
            script=${run%:*} case_name=${run#*:}
            started=$(date +%s)
            status=0
            WINEPREFIX=$wine_home/live DUSKVALE_WINDOWS_EDITOR=$build/duskvale-editor.exe \
                bash "$root/tests/emulators/$script.sh" "$case_name" "$tools" "$root/tests/wineeditor.sh" >&2 ||
                status=$?
            WINEPREFIX=$wine_home/live wineserver -k >/dev/null 2>&1 || true
            [ $status = 0 ] || [ $status = 77 ] ||
                { echo "the running game under Wine failed ($script.sh $case_name)" >&2; exit 1; }
            [ $status = 77 ] ||
                echo "The running game under Wine ($script.sh $case_name) took $(($(date +%s) - started)) s" >&2
        done
    else
        echo "No round trips' tools in $tools (the normal build's): the running game under Wine is not tried" >&2
    fi
fi

# The program's folder: the editor and its running game's module, every DLL they and the Qt
# plugins they need import that is not Windows' own (the cross Qt's, mingw's runtime, zlib),
# qt.conf naming the plugins and translations beside them, and Qt's German.
version=$(sed -n 's/^project([^ ]* VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")
dist="$build/dist"
name=duskvale-editor-$version-win64
stage_dir="$dist/$name"
rm -rf "$stage_dir"
mkdir -p "$stage_dir/platforms" "$stage_dir/styles" "$stage_dir/tls" "$stage_dir/translations"
cp "$build/duskvale-editor.exe" "$build/duskvale-livegame.dll" "$stage_dir/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage_dir/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage_dir/styles/"
cp "$qt/plugins/tls/qschannelbackend.dll" "$stage_dir/tls/"
cp /usr/share/qt6/translations/qtbase_de.qm "$stage_dir/translations/"
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$stage_dir/qt.conf"
sed 's/$/\r/' "$root/LICENSE" >"$stage_dir/LICENSE.txt"
sed 's/$/\r/' "$root/README.md" >"$stage_dir/README.txt"
dll_folders=("$qt/bin" "$(dirname "$($cxx -print-libgcc-file-name)")" "/usr/$triplet/lib"
    "/usr/$triplet/bin")
imports() {
    $triplet-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
queue=("$stage_dir/duskvale-editor.exe" "$stage_dir/duskvale-livegame.dll"
    "$stage_dir"/platforms/*.dll "$stage_dir"/styles/*.dll "$stage_dir"/tls/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(imports "$file"); do
        [ -e "$stage_dir/$dll" ] && continue
        for folder in "${dll_folders[@]}"; do
            found=$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)
            if [ -n "$found" ]; then
                cp "$found" "$stage_dir/$dll"
                queue+=("$stage_dir/$dll")
                break
            fi
        done
    done
done
$triplet-strip --strip-unneeded "$stage_dir"/*.exe "$stage_dir"/*.dll "$stage_dir"/*/*.dll

zip_file="$dist/$name.zip"
setup_file="$dist/duskvale-editor-$version-setup.exe"
rm -f "$zip_file" "$setup_file"
(cd "$dist" && zip -q -r -9 "$zip_file" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage_dir" -DOUTFILE="$setup_file" \
    -DICON="$root/data/icons/duskvale-editor.ico" -DLICENSE="$stage_dir/LICENSE.txt" \
    "$root/data/windows/installer.nsi" >&2
echo "$zip_file"
echo "$setup_file"
