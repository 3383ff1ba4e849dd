# The tiers of the test suite. Every test carries exactly one of them as its
# label, by which `./build.sh test TIER...` and `ctest -L` choose:
#
#   unit     the headless game, the browser's step clock, the assets, and a
#            short run of the benchmark
#   e2e      the real program in a real window on a private X server
#   install  the install tree, the Debian package and their validators
#   fuzz     the fuzz targets and the soak run, the game played long (a
#            build of their own, fuzz/)
#   web      the browser build in Chromium (a build of its own, tests/web/)
#   engines  the browser build in Chromium, Firefox and WebKit, each in a real
#            window on a private X server (the web tier's build)
#   windows  the Windows build under wine
#   linux    the portable Linux tarball, played in minimal Debian roots
#   release  two releases of the same sources, built apart, give the same
#            files (a build of its own, tests/release/)
#
# The desktop test build holds the tiers named in ZARKOVANE_TEST_TIERS, and
# configures and builds only what they need; empty, it holds all of its own.
# Included from the top-level CMakeLists.txt; sets zarkovane_test_tiers.
set(ZARKOVANE_TEST_TIERS "" CACHE STRING
  "The test tiers to build: unit, e2e, install, windows, linux; empty: all of them (windows and linux with their builds)")
set(ZARKOVANE_WINDOWS_BUILD "" CACHE PATH
  "A Windows build (./build.sh windows) whose zip and installer are tested under wine; empty: none")
set(ZARKOVANE_LINUX_BUILD "" CACHE PATH
  "A portable Linux build (./build.sh linux) whose tarball is tested in Debian roots; empty: none")

set(zarkovane_desktop_tiers unit e2e install windows linux)
if(ZARKOVANE_TEST_TIERS)
  set(zarkovane_test_tiers ${ZARKOVANE_TEST_TIERS})
else()
  set(zarkovane_test_tiers unit e2e install)
  if(ZARKOVANE_WINDOWS_BUILD)
    list(APPEND zarkovane_test_tiers windows)
  endif()
  if(ZARKOVANE_LINUX_BUILD)
    list(APPEND zarkovane_test_tiers linux)
  endif()
endif()
foreach(tier IN LISTS zarkovane_test_tiers)
  if(NOT tier IN_LIST zarkovane_desktop_tiers)
    list(JOIN zarkovane_desktop_tiers ", " known)
    message(FATAL_ERROR "ZARKOVANE_TEST_TIERS: no tier '${tier}' in this build; its tiers are ${known}")
  endif()
endforeach()
if("windows" IN_LIST zarkovane_test_tiers AND NOT ZARKOVANE_WINDOWS_BUILD)
  message(FATAL_ERROR "The windows tier tests a Windows build: name it in ZARKOVANE_WINDOWS_BUILD")
endif()
if("linux" IN_LIST zarkovane_test_tiers AND NOT ZARKOVANE_LINUX_BUILD)
  message(FATAL_ERROR "The linux tier tests a portable Linux build: name it in ZARKOVANE_LINUX_BUILD")
endif()
