# The portable Linux game's own recipe, sourced by build_deps.sh after the
# shared recipe.sh: the same libraries, built the same way, but each step run
# inside the Debian 11 root of platform/linux/build_root.sh ($build_root),
# with its compiler and its glibc 2.31, which a game linked against them then
# asks for at the most. This folder's files are part of the Linux build's
# key; the browser's and Windows' keys do not change with them.
#
# SDL finds the headers of X11, Wayland, OpenGL and EGL, PulseAudio,
# PipeWire, ALSA, D-Bus and udev in that root, and loads each of those
# libraries when the game starts, where the player's system has it: the game
# itself links none of them. The patch beside this file lets SDL build its
# PipeWire driver against Debian 11's PipeWire 0.3.19 (see the patch). Once
# built, SDL's configuration must show every one of those drivers loaded at
# run time, or the build stops.
#
# The compiler sees the work folder as ".", so that file names inside the
# libraries (in SDL's assertions, say) are the same wherever the cache lies.

# Every step inside the root, with the work folder and the prefix at their
# own paths there.
in_build_root() {
    "$repository/platform/linux/in_root.sh" "$build_root" --bind "$work" "$work" --bind "$prefix" "$prefix" \
        --setenv CFLAGS "-O2 -ffile-prefix-map=$work=." --setenv CXXFLAGS "-O2 -ffile-prefix-map=$work=." \
        -- "$@"
}
cmake() { in_build_root cmake "$@"; }
cmake_configure() { cmake "$@"; }
configure_script() { in_build_root ./configure "$@"; }
configure_zlib() { in_build_root ./configure "$@"; }
make_with() { in_build_root make "$@"; }

# The shared build, with SDL patched first and its drivers checked after.
eval "$(declare -f build_libraries | sed '1s/^build_libraries /build_shared_libraries /')"
build_libraries() {
    logged libsdl2 patch -d "$work/libsdl2" -p1 -i "$here/linux/libsdl2-pipewire-0.3.19.patch"
    build_shared_libraries
    local config=$prefix/include/SDL2/SDL_config.h setting missing=()
    for setting in SDL_VIDEO_DRIVER_X11_DYNAMIC SDL_VIDEO_DRIVER_WAYLAND_DYNAMIC SDL_VIDEO_OPENGL_GLX \
                   SDL_VIDEO_OPENGL_EGL SDL_VIDEO_RENDER_OGL SDL_VIDEO_RENDER_OGL_ES2 \
                   SDL_AUDIO_DRIVER_PULSEAUDIO_DYNAMIC SDL_AUDIO_DRIVER_PIPEWIRE_DYNAMIC \
                   SDL_AUDIO_DRIVER_ALSA_DYNAMIC SDL_AUDIO_DRIVER_DISK HAVE_DBUS_DBUS_H HAVE_LIBUDEV_H; do
        grep -q "^#define $setting\b" "$config" || missing+=("$setting")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        log "SDL was built without ${missing[*]} (see $config): is the build root missing a header?"
        exit 1
    fi
}
