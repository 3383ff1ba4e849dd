#!/usr/bin/env bash
# Zarkovane's one entry point for building, playing and testing.
#
#   ./build.sh run [game options]   build and play (from the repository root)
#   ./build.sh test                 build with the sanitizers and run every test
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
# Each command first installs the Debian packages it is missing: through
# apt-get when run as root, otherwise it prints the command to run and stops.
set -euo pipefail
cd "$(dirname "$0")"

RUN_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev)
# The package links to the system's font and computes its dependencies.
PACKAGE_PACKAGES=("${RUN_PACKAGES[@]}" dpkg-dev file fonts-liberation2)
# The web page is built with Emscripten against the SDL2 family built from
# Debian's sources (dpkg-source unpacks them); fonttools cuts its font down.
WEB_PACKAGES=(cmake make emscripten nodejs dpkg-dev fonttools)
TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev
               xvfb openbox libx11-dev libxtst-dev libgl1-mesa-dri
               lintian desktop-file-utils appstream man-db icoutils
               clang libclang-rt-dev
               "${WEB_PACKAGES[@]}" chromium)
# npm comes with some builds of Node.js and is Debian's own package otherwise.
command -v npm >/dev/null 2>&1 || TEST_PACKAGES+=(npm)
# The Windows game: mingw-w64 builds it against the SDL2 family that
# platform/deps/build_deps.sh builds from Debian's sources (dpkg-dev unpacks
# them), NSIS makes its installer; the tests play it under wine.
WINDOWS_PACKAGES=(cmake make dpkg-dev gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 nsis)
WINDOWS_TEST_PACKAGES=("${WINDOWS_PACKAGES[@]}" wine wine64 unzip icoutils)
JOBS=$(nproc 2>/dev/null || echo 2)

ensure_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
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

build_tests() {
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug \
        -DZARKOVANE_TESTS=ON -DZARKOVANE_SANITIZE=ON -DZARKOVANE_WERROR=ON "$@"
    cmake --build build-test -j "$JOBS"
}

# The fuzz targets need clang's libFuzzer, so they have a build of their own.
build_fuzzers() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZARKOVANE_FUZZ=ON -DZARKOVANE_SANITIZE=ON -DZARKOVANE_WERROR=ON
    cmake --build build-fuzz -j "$JOBS" --target command_line_fuzzer events_fuzzer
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
        ensure_packages "${TEST_PACKAGES[@]}" "${WINDOWS_TEST_PACKAGES[@]}"
        build_windows -DZARKOVANE_WERROR=ON
        build_tests -DZARKOVANE_WINDOWS_BUILD="$PWD/build-windows"
        build_fuzzers
        build_web -DZARKOVANE_TESTS=ON -DZARKOVANE_WERROR=ON
        install_web_test_tools
        (cd build-test && ctest --output-on-failure -j "$JOBS")
        (cd build-fuzz && ctest --output-on-failure -j "$JOBS")
        (cd build-web && ctest --output-on-failure -j "$JOBS")
        ;;
    bench)
        ensure_packages "${TEST_PACKAGES[@]}"
        cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZARKOVANE_TESTS=ON
        cmake --build build-bench -j "$JOBS" --target frame_bench
        exec ./build-bench/bench/frame_bench "$@"
        ;;
    assets)
        ensure_packages "${TEST_PACKAGES[@]}"
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build build -j "$JOBS" --target assets
        ;;
    screenshots)
        ensure_packages "${TEST_PACKAGES[@]}"
        build_tests
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
            ZARKOVANE_SCREENSHOT_DIR="$PWD/docs/screenshots" ./build-test/tests/e2e/e2e_test
        ;;
    fuzz)
        ensure_packages "${TEST_PACKAGES[@]}"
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
        ensure_packages "${TEST_PACKAGES[@]}"
        build_tests
        ZARKOVANE_SOAK_FRAMES="${1:-1000000}" ZARKOVANE_SOAK_DRAW_EVERY="${2:-1}" \
            LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ./build-test/tests/soak_test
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
        ensure_packages "${TEST_PACKAGES[@]}"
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
