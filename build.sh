#!/usr/bin/env bash
# Zarkovane's one entry point for building, playing and testing.
#
#   ./build.sh run [game options]   build and play (from the repository root)
#   ./build.sh test [tier...]       build with the sanitizers and run every test,
#                                   or the tests of the tiers named (below)
#   ./build.sh bench                build optimised and run the benchmarks
#   ./build.sh assets               regenerate the sounds, the star field and the icons
#   ./build.sh screenshots          regenerate the README's screenshots
#   ./build.sh package              build zarkovane_<version>_<arch>.deb here
#   ./build.sh web                  build the game as a web page in build-web/site/
#   ./build.sh web-serve [port]     build it, then serve it on 127.0.0.1 (default 8000)
#   ./build.sh web-bench [loads]    build it, then measure its files, first frame and pace
#   ./build.sh windows              cross-build the Windows game: its zip and
#                                   installer in build-windows/
#   ./build.sh fuzz [seconds]       run each fuzz target this long (default 600)
#   ./build.sh soak [frames] [n]    a long session of play, drawing every n-th
#                                   frame (default 1000000 frames, n = 1)
#
# The test tiers; each installs and builds only what it needs:
#   unit      the headless game, the browser's step clock, the assets
#   e2e       the real program in a real window on Xvfb
#   install   the install tree, the Debian package and their validators
#   fuzz      the fuzz targets, a few seconds each, and the soak run
#   web       the browser build in Chromium
#   engines   the browser build in Chromium, Firefox and WebKit, in real windows
#   windows   the Windows build under wine
#
# Each command first installs the Debian packages it is missing: through
# apt-get when run as root, otherwise it prints the command to run and stops.
set -euo pipefail
cd "$(dirname "$0")"

RUN_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev)
# The package links to the system's font and computes its dependencies.
PACKAGE_PACKAGES=("${RUN_PACKAGES[@]}" dpkg-dev file fonts-liberation2)
# The web page is built with Emscripten against the SDL2 family built from
# Debian's sources (dpkg-source unpacks them); fonttools cuts its font down,
# zopfli writes its gzip copies.
WEB_PACKAGES=(cmake make emscripten nodejs dpkg-dev fonttools zopfli)
# The Windows game: mingw-w64 builds it against the SDL2 family that
# platform/deps/build_deps.sh builds from Debian's sources (dpkg-dev unpacks
# them), NSIS makes its installer.
WINDOWS_PACKAGES=(cmake make dpkg-dev gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 nsis)

# The test tiers (tests/tiers.cmake), in the order they are reported, and
# what each needs.
TIERS=(unit e2e install fuzz web engines windows)
GTEST_PACKAGES=(googletest libgtest-dev libgmock-dev)
# icotool and pyftsubset make the icon and the browser's font that the unit
# tests hold to their sources.
UNIT_PACKAGES=("${RUN_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" libbenchmark-dev icoutils fonttools)
E2E_PACKAGES=("${RUN_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" xvfb openbox libx11-dev libxtst-dev libgl1-mesa-dri)
INSTALL_PACKAGES=("${PACKAGE_PACKAGES[@]}" lintian desktop-file-utils appstream man-db)
FUZZ_PACKAGES=("${RUN_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" clang libclang-rt-dev)
WEB_TEST_PACKAGES=("${WEB_PACKAGES[@]}" chromium)
# npm comes with some builds of Node.js and is Debian's own package otherwise.
command -v npm >/dev/null 2>&1 || WEB_TEST_PACKAGES+=(npm)
# The browser engines in real windows on a desktop of the tests' own: Xvfb
# (xset checks that it repeats no key), Openbox, and PulseAudio with a null
# sink (pactl watches it); Firefox ESR, and WebKitGTK's WebDriver with its
# MiniBrowser.
ENGINES_TEST_PACKAGES=("${WEB_TEST_PACKAGES[@]}" xvfb x11-xserver-utils openbox pulseaudio pulseaudio-utils
                       firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0)
# The Windows game is played under wine by the end-to-end harness, beside
# the desktop game.
WINDOWS_TEST_PACKAGES=("${WINDOWS_PACKAGES[@]}" "${E2E_PACKAGES[@]}" wine wine64 unzip icoutils)
TEST_PACKAGES=("${UNIT_PACKAGES[@]}" "${E2E_PACKAGES[@]}" "${INSTALL_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
               "${WEB_TEST_PACKAGES[@]}")
JOBS=$(nproc 2>/dev/null || echo 2)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        # Each once, however many lists name it.
        case " ${missing[*]} " in *" $package "*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        # Two builds started at once (the side-by-side tiers, two clones)
        # take turns: apt and dpkg refuse a second caller instead of waiting.
        (
            flock -w 1800 9 || { echo "apt is still busy after 30 minutes; try again" >&2; exit 1; }
            apt-get -o DPkg::Lock::Timeout=600 update -qq
            DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
        ) 9>/var/lock/zarkovane-apt.lock
    else
        echo "These packages are missing: ${missing[*]}" >&2
        echo "Install them, then run this again:" >&2
        if command -v sudo >/dev/null 2>&1; then
            echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        else
            echo "  su -c 'apt-get update && apt-get install -y ${missing[*]}'" >&2
        fi
        exit 1
    fi
}

build_game() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$JOBS" --target zarkovane
}

# The desktop test build of the tiers named in $1 ("unit;e2e", say).
build_tests() {
    local tiers=$1
    shift
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZARKOVANE_TEST_TIERS="$tiers" \
        -DZARKOVANE_TESTS=ON -DZARKOVANE_SANITIZE=ON -DZARKOVANE_WERROR=ON "$@"
    cmake --build build-test -j "$JOBS"
}

# The fuzz targets need clang's libFuzzer, so they have a build of their own,
# which also holds the soak run.
build_fuzzers() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZARKOVANE_FUZZ=ON -DZARKOVANE_SANITIZE=ON -DZARKOVANE_WERROR=ON
    cmake --build build-fuzz -j "$JOBS" --target command_line_fuzzer events_fuzzer soak_test
}

# The packaged game is built with Debian's own flags, hardening included.
build_package() {
    local flags="DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get"
    cmake -S . -B build-package -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_CXX_FLAGS="$(env $flags CPPFLAGS) $(env $flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(env $flags LDFLAGS)"
    cmake --build build-package -j "$JOBS"
    rm -rf build-package/cpack
    cpack --config build-package/CPackConfig.cmake -B build-package/cpack
    local deb
    deb=$(cd build-package/cpack && echo zarkovane_*.deb)
    mv "build-package/cpack/$deb" .
    echo "Built $deb; install it with: sudo apt install ./$deb"
}

# The game as a web page in build-web/site/, from the same sources, linked
# against the SDL2 family that platform/deps/ builds for the browser.
# Configured afresh each time, as the Windows game is.
build_web() {
    local deps
    deps=$(platform/deps/build_deps.sh web | tail -n 1)
    emcmake cmake --fresh -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$deps" "$@"
    cmake --build build-web -j "$JOBS"
}

# The browser tests' own tools (puppeteer-core), as the lockfile pins them.
install_web_test_tools() {
    if [ ! -f tests/web/node_modules/.package-lock.json ] ||
       [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
        npm ci --prefix tests/web --no-audit --no-fund
    fi
}

# The Windows game, cross-built against the dependency build (cached outside
# the clone, see platform/deps/build_deps.sh), packed by CPack into
# build-windows/zarkovane-<version>-win64.zip and -setup.exe. Configured
# afresh each time: a new dependency build lies under a new prefix.
build_windows() {
    local deps
    deps=$(platform/deps/build_deps.sh windows | tail -n 1)
    cmake --fresh -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-w64-x86_64.cmake \
        -DCMAKE_FIND_ROOT_PATH="$deps" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build build-windows -j "$JOBS"
    (cd build-windows && cpack)
}

# ctest in one build directory, after making sure that each of its tests
# carries a tier label: one without would run in no `./build.sh test TIER`.
# With tiers named after the directory, only their tests run.
run_ctest() {
    local directory=$1 unlabelled only=()
    shift
    unlabelled=$(cd "$directory" && ctest -N -LE "^($(IFS='|'; echo "${TIERS[*]}"))\$" | grep '^ *Test *#' || true)
    if [ -n "$unlabelled" ]; then
        echo "Tests in $directory without a tier label (${TIERS[*]}):" >&2
        echo "$unlabelled" >&2
        exit 1
    fi
    [ $# -eq 0 ] || only=(-L "^($(IFS='|'; echo "$*"))\$")
    (cd "$directory" && ctest --output-on-failure -j "$JOBS" "${only[@]}")
}

# ./build.sh test [TIER...]: installs, builds and runs what the tiers named
# need, all of them when none is named. The desktop tiers share one sanitized
# build (build-test); fuzz and web have builds of their own, and run beside
# the desktop tiers when both kinds are asked for: their output goes to a log
# file, shown in full once the desktop tiers are done.
test_tiers() {
    local tier packages=() desktop=() side=()
    [ $# -gt 0 ] || set -- "${TIERS[@]}"
    for tier in "$@"; do
        case " ${desktop[*]} ${side[*]} " in *" $tier "*) continue ;; esac
        case "$tier" in
            unit) packages+=("${UNIT_PACKAGES[@]}") ;;
            e2e) packages+=("${E2E_PACKAGES[@]}") ;;
            install) packages+=("${INSTALL_PACKAGES[@]}") ;;
            windows) packages+=("${WINDOWS_TEST_PACKAGES[@]}") ;;
            fuzz) packages+=("${FUZZ_PACKAGES[@]}") ;;
            web) packages+=("${WEB_TEST_PACKAGES[@]}") ;;
            engines) packages+=("${ENGINES_TEST_PACKAGES[@]}") ;;
            *)
                echo "No test tier '$tier'; the tiers are: ${TIERS[*]}" >&2
                exit 2
                ;;
        esac
        case "$tier" in
            fuzz | web | engines) side+=("$tier") ;;
            *) desktop+=("$tier") ;;
        esac
    done
    ensure_packages "${packages[@]}"

    if [ ${#desktop[@]} -gt 0 ] && [ ${#side[@]} -gt 0 ]; then
        test_side_by_side
    elif [ ${#desktop[@]} -gt 0 ]; then
        test_desktop_tiers
    else
        test_own_builds
    fi
}

test_desktop_tiers() {
    local windows=()
    case " ${desktop[*]} " in
        *" windows "*)
            build_windows -DZARKOVANE_WERROR=ON
            windows=(-DZARKOVANE_WINDOWS_BUILD="$PWD/build-windows")
            ;;
    esac
    build_tests "$(IFS=';'; echo "${desktop[*]}")" "${windows[@]}"
    run_ctest build-test
}

# The web and engines tiers share the browser build, and run as one ctest.
test_own_builds() {
    local browser_tiers=()
    for tier in "${side[@]}"; do
        case "$tier" in
            fuzz)
                build_fuzzers
                run_ctest build-fuzz
                ;;
            web | engines) browser_tiers+=("$tier") ;;
        esac
    done
    if [ ${#browser_tiers[@]} -gt 0 ]; then
        build_web -DZARKOVANE_TESTS=ON -DZARKOVANE_WERROR=ON
        install_web_test_tools
        run_ctest build-web "${browser_tiers[@]}"
    fi
}

# The fuzz, web and engines tiers are run by another ./build.sh, in a session
# of its own so that it can be stopped with everything it started.
test_side_by_side() {
    local log status=0 side_status=0 side_pid
    mkdir -p build-logs
    log=build-logs/test-$(IFS=-; echo "${side[*]}").log
    echo "== Testing ${desktop[*]} here and ${side[*]} beside them; their output goes to $log"
    setsid "./$(basename "$0")" test "${side[@]}" >"$log" 2>&1 </dev/null &
    side_pid=$!
    trap 'kill -- -"$side_pid" 2>/dev/null' EXIT
    "./$(basename "$0")" test "${desktop[@]}" || status=$?
    wait "$side_pid" || side_status=$?
    trap - EXIT
    echo "== ${side[*]}, as written to $log:"
    cat "$log"
    echo "== ${desktop[*]}: $( [ "$status" -eq 0 ] && echo passed || echo FAILED );" \
         "${side[*]}: $( [ "$side_status" -eq 0 ] && echo passed || echo FAILED )"
    [ "$status" -eq 0 ] && [ "$side_status" -eq 0 ]
}

# The comment block at the top of this file, without its comment marks.
usage() {
    sed -n '2,/^[^#]/ s/^# \{0,1\}//p' "$0"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
    run)
        ensure_packages "${RUN_PACKAGES[@]}"
        build_game
        exec ./build/zarkovane "$@"
        ;;
    test)
        test_tiers "$@"
        ;;
    bench)
        ensure_packages "${UNIT_PACKAGES[@]}"
        cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZARKOVANE_TESTS=ON -DZARKOVANE_TEST_TIERS=unit
        cmake --build build-bench -j "$JOBS" --target frame_bench
        exec ./build-bench/bench/frame_bench "$@"
        ;;
    assets)
        ensure_packages "${TEST_PACKAGES[@]}"
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build build -j "$JOBS" --target assets
        ;;
    screenshots)
        ensure_packages "${E2E_PACKAGES[@]}"
        build_tests e2e
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
            ZARKOVANE_SCREENSHOT_DIR="$PWD/docs/screenshots" ./build-test/tests/e2e/e2e_test
        ;;
    fuzz)
        ensure_packages "${FUZZ_PACKAGES[@]}"
        build_fuzzers
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
        for target in command_line events; do
            mkdir -p "build-fuzz/fuzz/found/$target"
            echo "== ${target}_fuzzer for ${1:-600} s; new finds in build-fuzz/fuzz/found/$target"
            "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="${1:-600}" -max_len=1024 -timeout=60 \
                -artifact_prefix="build-fuzz/fuzz/${target}-" "build-fuzz/fuzz/found/$target" "fuzz/corpus/$target"
        done
        ;;
    soak)
        ensure_packages "${FUZZ_PACKAGES[@]}"
        build_fuzzers
        ZARKOVANE_SOAK_FRAMES="${1:-1000000}" ZARKOVANE_SOAK_DRAW_EVERY="${2:-1}" \
            LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ./build-fuzz/fuzz/soak_test
        ;;
    package)
        ensure_packages "${PACKAGE_PACKAGES[@]}"
        build_package
        ;;
    web)
        ensure_packages "${WEB_PACKAGES[@]}"
        build_web
        echo "The page is in build-web/site/: serve it with ./build.sh web-serve, or copy the folder to a web host."
        ;;
    web-serve)
        ensure_packages "${WEB_PACKAGES[@]}"
        build_web
        exec node platform/web/serve.mjs build-web/site "${1:-8000}"
        ;;
    web-bench)
        ensure_packages "${WEB_TEST_PACKAGES[@]}"
        build_web
        install_web_test_tools
        ZARKOVANE_WEB_SITE=build-web/site exec node tests/web/bench.mjs "$@"
        ;;
    windows)
        ensure_packages "${WINDOWS_PACKAGES[@]}"
        build_windows
        ;;
    *)
        usage
        exit 2
        ;;
esac
