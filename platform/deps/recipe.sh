# The recipe of the dependency build: which of Debian's source packages make
# the libraries the game links for a foreign target, and how each is built.
# Sourced by build_deps.sh, which fetches and unpacks the sources into $work
# and runs build_libraries with $target, $prefix, $jobs and $toolchain_file
# set. A build is kept under a key that includes this file: any change here
# builds the libraries anew, while build_deps.sh may change without that.

# Source packages, in build order. libxmp is SDL2_mixer's MOD decoder, as in
# Debian's own build: a sound file that is no WAV goes to it last, and it is
# its refusal that names the reason ("Unrecognized audio format"); without it
# the mixer gives none, and the game's warning would end in nothing.
SOURCE_PACKAGES=(zlib libpng1.6 freetype libxmp libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)

# The cross-building tools of each target: CMake, and the configure scripts
# of zlib and libxmp (zlib's own CMake build wants files that Debian's
# tarball leaves out).
case "$target" in
    web)
        cmake_configure() { emcmake cmake "$@"; }
        configure_script() { emconfigure ./configure --host=wasm32-unknown-emscripten "$@"; }
        configure_zlib() { emconfigure ./configure "$@"; }
        make_with() { emmake make "$@"; }
        ;;
    windows)
        cmake_configure() { cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" "$@"; }
        configure_script() {
            CC=x86_64-w64-mingw32-gcc-win32 AR=x86_64-w64-mingw32-ar RANLIB=x86_64-w64-mingw32-ranlib \
                ./configure --host=x86_64-w64-mingw32 "$@"
        }
        configure_zlib() {
            CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-win32 AR=x86_64-w64-mingw32-ar \
                RANLIB=x86_64-w64-mingw32-ranlib ./configure "$@"
        }
        make_with() { make "$@"; }
        ;;
esac

# configure_build <source package> <configure> <make target> [options]
configure_build() {
    local package=$1 configure=$2 target_of_make=$3
    shift 3
    log "building $package"
    cd "$work/$package"
    logged "$package" "$configure" --prefix="$prefix" "$@"
    logged "$package" make_with -j "$jobs" "$target_of_make"
    logged "$package" make_with install
    cd "$repository"
}

# cmake_build <source package> [options]: configure, build and install.
cmake_build() {
    local package=$1
    shift
    log "building $package"
    logged "$package" cmake_configure -S "$work/$package" -B "$work/$package/build-$target" -G "Unix Makefiles" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
    logged "$package" cmake --build "$work/$package/build-$target" -j "$jobs" --target install
}

build_libraries() {
    configure_build zlib configure_zlib libz.a --static
    cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
    cmake_build freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    # Without its depackers: they carry a second stb_vorbis whose
    # stb_vorbis_decode_memory, of another signature, would clash with
    # SDL2_mixer's in one static link (and the game's sounds are no packed
    # modules).
    configure_build libxmp configure_script static --enable-static --disable-shared --disable-depackers
    cmake_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    cmake_build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
    # WAV for the sounds; MP3 and Ogg through the decoders SDL2_mixer carries,
    # so that the mixer starts as it does on the desktop; MOD through libxmp.
    # libxmp's header must hear that the library is static (on Windows it
    # would otherwise import it from a DLL), and SDL2_mixer's Findlibxmp.cmake
    # uses find_package_handle_standard_args without including it.
    echo "include(FindPackageHandleStandardArgs)" > "$work/standard_args.cmake"
    cmake_build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB \
        -DSDL2MIXER_MOD=ON -DSDL2MIXER_MOD_XMP=ON -DSDL2MIXER_MOD_MODPLUG=OFF \
        -Dlibxmp_COMPILE_OPTIONS=-DBUILDING_STATIC -DCMAKE_PROJECT_INCLUDE="$work/standard_args.cmake"
    cmake_build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}
