# The browser's own recipe, sourced by build_deps.sh after the shared
# recipe.sh, whose choices it replaces for the web target: a page is
# downloaded before every game, so it carries only what the game uses. This
# folder's files are part of the web build's key; Windows' build and key
# are recipe.sh's alone.
#
# - No libxmp: the game loads WAV sounds only. SDL2_mixer gets no MP3, Ogg or
#   MOD decoder, and the patch beside this file lets it know those formats
#   without one: Mix_Init() grants MP3 and Ogg as on the desktop, and data
#   that no decoder can read (a damaged sound, say) is refused with the
#   desktop's words, "Unrecognized audio format".
# - FreeType with the modules of freetype-modules.h alone: TrueType, drawn
#   in black and white.
# - SDL2_image with PNG alone, the background's format, and without its
#   PNG writer.
# - SDL2 with the patch beside this file: a fullscreen window keeps its own
#   size, which the page scales to the screen (a page cannot change the
#   screen's mode).
# - Everything optimised for size (-Os), which costs the game no pace.

SOURCE_PACKAGES=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)

# cmake_build, optimised for size.
small_build() {
    cmake_build "$@" -DCMAKE_BUILD_TYPE=MinSizeRel
}

build_libraries() {
    local own=$here/web
    CFLAGS=-Os configure_build zlib configure_zlib libz.a --static
    small_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
    cp "$own/freetype-modules.h" "$work/freetype/include/freetype/config/ftmodule.h"
    small_build freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    logged libsdl2 patch -d "$work/libsdl2" -p1 -i "$own/libsdl2-fullscreen-any-size.patch"
    small_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    small_build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
        -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
        -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
        -DSDL2IMAGE_XV=OFF
    logged libsdl2-mixer patch -d "$work/libsdl2-mixer" -p1 -i "$own/libsdl2-mixer-formats-without-decoder.patch"
    small_build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FORMATS_WITHOUT_DECODER=ON
    small_build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
}
