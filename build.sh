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
#                                   (on a processor slowed 1, 4 and 6 times too)
#   ./build.sh windows              cross-build the Windows game: its zip and
#                                   installer in build-windows/
#   ./build.sh windows-bench [s]    measure each of SDL's renderers with the
#                                   Windows game under wine (default 10 s each)
#   ./build.sh release [--ignore-uncommitted]
#                                   build every release file of the last commit,
#                                   the same bytes on any machine, into dist/
#                                   with their SHA256SUMS
#   ./build.sh linux                build the game for any Linux: its tarball
#                                   in build-linux/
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
#   linux     the portable Linux tarball in minimal Debian 11 and 12 roots
#   release   two releases, built apart, give the same files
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
# zopfli writes its gzip copies, python3 its zip for static hosts.
WEB_PACKAGES=(cmake make emscripten nodejs dpkg-dev fonttools zopfli python3)
# The local server (platform/web/serve.mjs) answers with Debian's node-send.
WEB_SERVE_PACKAGES=("${WEB_PACKAGES[@]}" node-send)
# The Windows game: mingw-w64 builds it against the SDL2 family that
# platform/deps/build_deps.sh builds from Debian's sources (dpkg-dev unpacks
# them), NSIS makes its installer, whose uninstaller python3-pefile names;
# strip-nondeterminism takes the builder's user and the files' times out of
# its zip.
WINDOWS_PACKAGES=(cmake make dpkg-dev gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 nsis python3-pefile
                  strip-nondeterminism)
# A release is made from the last commit as git exports it, by the commands
# below, each of which installs what it needs.
RELEASE_PACKAGES=(git)

# The files of a release: the build.sh command that makes each one, and
# where that command leaves it (a pattern that must match one file).
RELEASE_FILES=(
    "package zarkovane_*.deb"
    "windows build-windows/zarkovane-*-win64.zip"
    "windows build-windows/zarkovane-*-win64-setup.exe"
    "web build-web/zarkovane-*-web.zip"
    "linux build-linux/zarkovane-*-linux-x86_64.tar.gz"
)

# The portable Linux game is built in a Debian 11 root that mmdebstrap makes
# and bubblewrap enters, against the SDL2 family built there from Debian's
# sources (dpkg-dev unpacks them); git gives the sources' time.
LINUX_PACKAGES=(mmdebstrap bubblewrap dpkg-dev git)

# The test tiers (tests/tiers.cmake), in the order they are reported, and
# what each needs.
TIERS=(unit e2e install fuzz web engines windows linux release)
GTEST_PACKAGES=(googletest libgtest-dev libgmock-dev)
# icotool and pyftsubset make the icon and the browser's font that the unit
# tests hold to their sources.
UNIT_PACKAGES=("${RUN_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" libbenchmark-dev icoutils fonttools)
E2E_PACKAGES=("${RUN_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" xvfb openbox libx11-dev libxtst-dev libgl1-mesa-dri)
INSTALL_PACKAGES=("${PACKAGE_PACKAGES[@]}" lintian desktop-file-utils appstream man-db)
FUZZ_PACKAGES=("${RUN_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" clang libclang-rt-dev)
WEB_TEST_PACKAGES=("${WEB_SERVE_PACKAGES[@]}" chromium)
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
# diffoscope shows where two releases differ, with unzip and xxd to read
# what it finds in them.
RELEASE_TEST_PACKAGES=("${RELEASE_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
                       "${LINUX_PACKAGES[@]}"
                       diffoscope-minimal unzip xxd python3-debian)
# The tarball is played in Debian roots by the end-to-end harness; binutils
# and file read the program, python3 the tarball, desktop-file-utils checks
# its desktop entry.
LINUX_TEST_PACKAGES=("${LINUX_PACKAGES[@]}" "${E2E_PACKAGES[@]}" binutils file python3 desktop-file-utils)
TEST_PACKAGES=("${UNIT_PACKAGES[@]}" "${E2E_PACKAGES[@]}" "${INSTALL_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
               "${WEB_TEST_PACKAGES[@]}")
JOBS=$(nproc 2>/dev/null || echo 2)
# Where Debian installs Node.js modules (node-send): Debian's own Node.js
# looks there, any other is told by NODE_PATH.
DEBIAN_NODE_MODULES=/usr/share/nodejs
# Packages whose recommendations would bring a world of their own (diffoscope
# recommends a tool for every file format there is) come without them.
WITHOUT_RECOMMENDS=(diffoscope-minimal)

# What the packages store as a time is the last commit's, unless given
# (reproducible-builds.org's SOURCE_DATE_EPOCH): the same sources give the
# same files whenever they are built.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && [ -e .git ] && SOURCE_DATE_EPOCH=$(git log -1 --format=%ct); then
    export SOURCE_DATE_EPOCH
fi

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
    # The packages installed without their recommendations, if any, go last,
    # by a second apt-get.
    local plain=() bare=() installs
    for package in "${missing[@]}"; do
        case " ${WITHOUT_RECOMMENDS[*]} " in
            *" $package "*) bare+=("$package") ;;
            *) plain+=("$package") ;;
        esac
    done
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        # Two builds started at once (the side-by-side tiers, two clones)
        # take turns: apt and dpkg refuse a second caller instead of waiting.
        (
            flock -w 1800 9 || { echo "apt is still busy after 30 minutes; try again" >&2; exit 1; }
            apt-get -o DPkg::Lock::Timeout=600 update -qq
            export DEBIAN_FRONTEND=noninteractive
            [ ${#plain[@]} -eq 0 ] ||
                apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${plain[@]}"
            [ ${#bare[@]} -eq 0 ] ||
                apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${bare[@]}"
        ) 9>/var/lock/zarkovane-apt.lock
    else
        echo "These packages are missing: ${missing[*]}" >&2
        echo "Install them, then run this again:" >&2
        # The same commands for sudo, each with its own sudo, or for su.
        local sudo=
        command -v sudo >/dev/null 2>&1 && sudo="sudo "
        installs=${plain[*]:+ && ${sudo}apt-get install -y ${plain[*]}}
        installs+=${bare[*]:+ && ${sudo}apt-get install -y --no-install-recommends ${bare[*]}}
        if [ -n "$sudo" ]; then
            echo "  sudo apt-get update$installs" >&2
        else
            echo "  su -c 'apt-get update$installs'" >&2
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
    # The folders CPack makes on its way to each file get the umask's
    # permissions; the usual one, as dpkg-buildpackage sets it, so that the
    # package does not change with the builder's.
    (umask 022 && cpack --config build-package/CPackConfig.cmake -B build-package/cpack)
    local deb
    deb=$(cd build-package/cpack && echo zarkovane_*.deb)
    mv "build-package/cpack/$deb" .
    echo "Built $deb; install it with: sudo apt install ./$deb"
}

# The game as a web page in build-web/site/, from the same sources, linked
# against the SDL2 family that platform/deps/ builds for the browser.
# Configured afresh each time, as the Windows game is.
build_web() {
    build_web_in build-web "$@"
}

# The same in another folder, with other options (build-web-names, say).
build_web_in() {
    local folder=$1 deps
    shift
    deps=$(platform/deps/build_deps.sh web | tail -n 1)
    emcmake cmake --fresh -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$deps" "$@"
    cmake --build "$folder" -j "$JOBS"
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
    # CPack's zip stores each file's owner and its own order; the zip is
    # rewritten with its entries sorted, owned by no one, at the sources' time.
    strip-nondeterminism --type zip ${SOURCE_DATE_EPOCH:+--timestamp "$SOURCE_DATE_EPOCH"} \
        build-windows/zarkovane-*-win64.zip
}

# ./build.sh release [--ignore-uncommitted]: the files of RELEASE_FILES, made
# from the last commit as git exports it (so that nothing uncommitted, built
# or left over from another build gets in), in dist/ with their SHA256SUMS.
# A tree with uncommitted changes is refused unless the flag says to build
# the last commit without them.
build_release() {
    local ignore_changes=no changes commit source=build-release/source entry command pattern files
    case "${1:-}" in
        --ignore-uncommitted) ignore_changes=yes ;;
        "") ;;
        *)
            usage
            exit 2
            ;;
    esac
    commit=$(git rev-parse --short HEAD 2>/dev/null) ||
        { echo "A release is built from a git commit, and this is no git checkout with one." >&2; exit 1; }
    changes=$(git status --porcelain)
    if [ -n "$changes" ] && [ "$ignore_changes" = no ]; then
        echo "The tree has uncommitted changes, which a release of commit $commit would leave out:" >&2
        echo "$changes" >&2
        echo "Commit them first, or build $commit without them: ./build.sh release --ignore-uncommitted" >&2
        exit 1
    fi
    echo "== Release of commit $commit, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"
    rm -rf build-release dist
    mkdir -p "$source" dist
    git archive --format=tar HEAD | tar -x -C "$source"
    # Each command once, however many files it makes.
    local commands=()
    for entry in "${RELEASE_FILES[@]}"; do
        command=${entry%% *}
        case " ${commands[*]} " in *" $command "*) continue ;; esac
        commands+=("$command")
        echo "== Release: ./build.sh $command"
        (cd "$source" && ./build.sh "$command")
    done
    for entry in "${RELEASE_FILES[@]}"; do
        pattern=${entry#* }
        # shellcheck disable=SC2206 # the pattern is meant to be expanded
        files=("$source"/$pattern)
        if [ ${#files[@]} -ne 1 ] || [ ! -f "${files[0]}" ]; then
            echo "./build.sh ${entry%% *} should have made one $pattern, and made: ${files[*]}" >&2
            exit 1
        fi
        cp "${files[0]}" dist/
    done
    (cd dist && export LC_ALL=C && sha256sum -- * >SHA256SUMS)
    echo "== The release of commit $commit is in dist/:"
    cat dist/SHA256SUMS
    if [ -n "$changes" ]; then
        echo "== NOTE: these uncommitted changes are NOT in this release, which is commit $commit alone:"
        echo "$changes"
    fi
}

# Each of SDL's renderers with the Windows game, under wine on a private X
# server of its own, in a wine prefix kept in build-windows/bench-wine.
bench_windows_renderers() {
    local display_file xvfb display status=0
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    xvfb=$!
    # Xvfb writes its display's number once it takes clients.
    for _ in $(seq 100); do
        display=$(cat "$display_file")
        [ -n "$display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$display_file"
    if [ -z "$display" ]; then
        kill "$xvfb" 2>/dev/null
        echo "Xvfb did not start within 10 s" >&2
        return 1
    fi
    export WINEPREFIX=$PWD/build-windows/bench-wine WINEDEBUG=-all
    export WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
    DISPLAY=:$display wine build-windows/platform/windows/zarkovane_renderer_bench.exe "$1" || status=$?
    wineserver --kill || true
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    return "$status"
}

# The time of the sources, which every file made to be the same from the
# same sources carries: SOURCE_DATE_EPOCH when it is given, otherwise the
# time of the last commit.
source_date_epoch() {
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git log -1 --format=%ct
    else
        echo "This is no git clone: set SOURCE_DATE_EPOCH to the sources' time (seconds since 1970)" >&2
        return 1
    fi
}

# The portable Linux game, built in a Debian 11 root against the dependency
# build made there (platform/linux/build_portable.sh), packed into
# build-linux/zarkovane-<version>-linux-x86_64.tar.gz.
build_linux() {
    local epoch
    epoch=$(source_date_epoch)
    SOURCE_DATE_EPOCH=$epoch platform/linux/build_portable.sh build-linux "$@"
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
# build (build-test); fuzz, web, engines and release have builds of their own, and run beside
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
            linux) packages+=("${LINUX_TEST_PACKAGES[@]}") ;;
            fuzz) packages+=("${FUZZ_PACKAGES[@]}") ;;
            web) packages+=("${WEB_TEST_PACKAGES[@]}") ;;
            release) packages+=("${RELEASE_TEST_PACKAGES[@]}") ;;
            engines) packages+=("${ENGINES_TEST_PACKAGES[@]}") ;;
            *)
                echo "No test tier '$tier'; the tiers are: ${TIERS[*]}" >&2
                exit 2
                ;;
        esac
        case "$tier" in
            fuzz | web | engines | release) side+=("$tier") ;;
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
    local builds=()
    case " ${desktop[*]} " in
        *" windows "*)
            build_windows -DZARKOVANE_WERROR=ON
            builds+=(-DZARKOVANE_WINDOWS_BUILD="$PWD/build-windows")
            ;;
    esac
    case " ${desktop[*]} " in
        *" linux "*)
            build_linux -DZARKOVANE_WERROR=ON
            builds+=(-DZARKOVANE_LINUX_BUILD="$PWD/build-linux")
            ;;
    esac
    build_tests "$(IFS=';'; echo "${desktop[*]}")" "${builds[@]}"
    run_ctest build-test
}

# The web and engines tiers share the browser build, and run as one ctest.
test_own_builds() {
    local browser_tiers=() release_tier=no status=0
    for tier in "${side[@]}"; do
        case "$tier" in
            fuzz)
                build_fuzzers
                run_ctest build-fuzz || status=1
                ;;
            web | engines) browser_tiers+=("$tier") ;;
            release) release_tier=yes ;;
        esac
    done
    # A tier that fails does not keep the others from running; the status
    # says that one failed.
    if [ ${#browser_tiers[@]} -gt 0 ]; then
        build_web -DZARKOVANE_TESTS=ON -DZARKOVANE_WERROR=ON
        install_web_test_tools
        run_ctest build-web "${browser_tiers[@]}" || status=1
    fi
    if [ "$release_tier" = yes ]; then
        cmake -S tests/release -B build-release-test
        run_ctest build-release-test || status=1
    fi
    return "$status"
}

# The fuzz, web, engines and release tiers are run by another ./build.sh, in
# a session of its own so that it can be stopped with everything it started.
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
        # Every target has its time, whatever an earlier one found; they run
        # in the folder that holds the events target's assets.
        found=() rates=()
        for target in command_line events; do
            echo "== ${target}_fuzzer for ${1:-600} s; new inputs in build-fuzz/fuzz/found/$target"
            if (cd build-fuzz/fuzz/play &&
                "$OLDPWD/fuzz/run_fuzzer.sh" "$OLDPWD/build-fuzz/fuzz/${target}_fuzzer" -max_total_time="${1:-600}" \
                    "$OLDPWD/build-fuzz/fuzz/found/$target" "$OLDPWD/build-fuzz/fuzz/${target}-" \
                    "$OLDPWD/fuzz/corpus/$target") 2>&1 | tee "build-fuzz/fuzz/${target}.log"; then
                rates+=("$(tail -n 1 "build-fuzz/fuzz/${target}.log")")
            else
                found+=("$(tail -n 1 "build-fuzz/fuzz/${target}.log")")
            fi
        done
        echo "== Each target's output is kept in build-fuzz/fuzz/<target>.log"
        printf '%s\n' "${rates[@]}"
        if [ ${#found[@]} -gt 0 ]; then
            printf '%s\n' "${found[@]}" >&2
            exit 1
        fi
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
        ensure_packages "${WEB_SERVE_PACKAGES[@]}"
        build_web
        NODE_PATH=$DEBIAN_NODE_MODULES exec node platform/web/serve.mjs build-web/site "${1:-8000}"
        ;;
    web-bench)
        ensure_packages "${WEB_TEST_PACKAGES[@]}"
        build_web
        # Profiled with the game's function names, which the page's own
        # build leaves out.
        build_web_in build-web-names -DZARKOVANE_WEB_FUNCTION_NAMES=ON
        install_web_test_tools
        NODE_PATH=$DEBIAN_NODE_MODULES ZARKOVANE_WEB_SITE=build-web/site ZARKOVANE_WEB_PROFILE_SITE=build-web-names/site \
            exec node tests/web/bench.mjs "$@"
        ;;
    windows)
        ensure_packages "${WINDOWS_PACKAGES[@]}"
        build_windows
        ;;
    windows-bench)
        ensure_packages "${WINDOWS_PACKAGES[@]}" xvfb wine wine64
        build_windows
        cmake --build build-windows --target zarkovane_renderer_bench
        bench_windows_renderers "${1:-10}"
        ;;
    release)
        ensure_packages "${RELEASE_PACKAGES[@]}"
        build_release "$@"
        ;;
    linux)
        ensure_packages "${LINUX_PACKAGES[@]}"
        tarball=$(build_linux)
        echo "Built $tarball; unpack it anywhere and start zarkovane in its folder."
        ;;
    *)
        usage
        exit 2
        ;;
esac
