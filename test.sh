#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the editor and its tests when needed and runs every test three ways: the normal build
# (GCC), the same suite built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# and the three libFuzzer targets (clang) for FUZZ_SECONDS each (60 unless set). A suite that
# fails does not stop the next; the script fails at the end, naming each one that failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
packages=(
    xvfb xauth x11-utils openbox xdotool locales desktop-file-utils appstream libglib2.0-bin
    shared-mime-info xdg-utils zstd groff-base clang util-linux imagemagick
    retroarch libretro-bsnes-mercury-accuracy libretro-bsnes-mercury-balanced
    libretro-bsnes-mercury-performance retroarch-dev mednafen zsnes:i386 acl attr fusefat dosfstools
    e2fsprogs qt6-translations-l10n python3-pyatspi at-spi2-core dbus-daemon dbus-bin
)
# What the live servers beside the checkout (shared/emulators: QUsb2Snes, snes9x-nwa, built for
# Debian 12) need to run; elsewhere their tests skip.
if [ -d "$root/../shared/emulators" ] && grep -qs '^VERSION_CODENAME=bookworm$' /etc/os-release; then
    packages+=(libqt6serialport6 libgtkmm-3.0-1v5 libsdl2-2.0-0 libminizip1 libxrandr2)
fi
# Only CI builds the Debian packages, tries them (lintian, uscan, autopkgtest) and installs them
# into a fresh system (tests/package.sh).
if [ -n "${CI:-}" ]; then packages+=(dpkg-dev debhelper lintian devscripts autopkgtest debootstrap); fi
"$root/tools/setup.sh" "${packages[@]}"
# The sanitizers' and libFuzzer's runtime is packaged per clang version: the release's clang names
# it.
"$root/tools/setup.sh" "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

# CI also treats warnings as errors, tries the Debian package on its machine and the README's
# commands on a fresh Debian 13, and builds and tests the Windows build under Wine.
ci=OFF
[ -n "${CI:-}" ] && ci=ON
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# The libretro cores that Debian lacks, where the project sits beside a folder that has them
# (shared/emulators/cores); their round trips skip otherwise.
if [ -z "${DUSKVALE_LIBRETRO_CORES:-}" ] && [ -d "$root/../shared/emulators/cores" ]; then
    export DUSKVALE_LIBRETRO_CORES=$root/../shared/emulators/cores
fi

# A suite runs whether or not the one before it passed; the script fails at the end, naming the
# ones that failed.
failed=()
suite() {  # NAME COMMAND...
    local name=$1
    shift
    echo "== $name"
    "$@" || failed+=("$name")
}
normal() {
    "$root/tools/build.sh" "$root/build" -DDUSKVALE_WERROR="$ci" -DDUSKVALE_PACKAGE_TEST="$ci" \
        -DDUSKVALE_DISTROS_TEST="$ci" -DDUSKVALE_WINDOWS_TEST="$ci" &&
        (cd "$root/build" && ctest --output-on-failure -j "$jobs")
}
sanitized() {
    "$root/tools/build.sh" "$root/build-asan" -DDUSKVALE_WERROR="$ci" \
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" &&
        (cd "$root/build-asan" &&
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                ctest --output-on-failure -j "$jobs")
}
fuzzing() {
    "$root/tools/build.sh" "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DDUSKVALE_FUZZ=ON \
        -DDUSKVALE_WERROR="$ci" \
        "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
        -- fuzz_number fuzz_load fuzz_formats &&
        bash "$root/tests/fuzz/run.sh" "$root/build-fuzz" "${FUZZ_SECONDS:-60}" "$root/build-fuzz/findings"
}
# DUSKVALE_SUITES names the suites to run, of "tests sanitizers fuzzing" (all unless set): the
# fresh systems of CI's Debian 13 check run the first only, as CI runs the other two here.
suites=" ${DUSKVALE_SUITES:-tests sanitizers fuzzing} "
ran=()
for name in tests sanitizers fuzzing; do
    [[ $suites == *" $name "* ]] || continue
    case $name in
    tests) ran+=(tests) && suite tests normal ;;
    sanitizers) ran+=("tests with sanitizers") && suite "tests with sanitizers" sanitized ;;
    fuzzing) ran+=(fuzzing) && suite fuzzing fuzzing ;;
    esac
done
[ ${#ran[@]} -gt 0 ] || { echo "FAIL: no suite named in DUSKVALE_SUITES" >&2; exit 1; }
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')" >&2
    exit 1
fi
echo "== all passed: $(IFS=,; echo "${ran[*]}" | sed 's/,/, /g')"
