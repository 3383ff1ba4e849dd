#!/usr/bin/env bash
# The Debian 11 (bullseye) root the portable Linux game and its libraries are
# built in: its glibc, 2.31, is the oldest the game then asks for, and its
# GCC 10 the C++ runtime linked into it. Besides the compiler and CMake it
# holds the headers of everything SDL loads at run time, so that SDL's build
# finds them: X11 and its extensions, Wayland with xkbcommon, OpenGL and
# EGL, PulseAudio, PipeWire, ALSA, D-Bus and udev.
#
#   platform/linux/build_root.sh
#
# The last line printed is the root's folder (see debian_root.sh).
set -euo pipefail
exec "$(dirname "$0")/debian_root.sh" build bullseye \
    g++ make cmake pkg-config \
    libx11-dev libxext-dev libxcursor-dev libxfixes-dev libxi-dev libxinerama-dev libxrandr-dev libxss-dev \
    libxxf86vm-dev libwayland-dev wayland-protocols libxkbcommon-dev libegl-dev libgl-dev libgles-dev \
    libpulse-dev libpipewire-0.3-dev libasound2-dev libdbus-1-dev libudev-dev
