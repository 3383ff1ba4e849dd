#!/usr/bin/env bash
# What the portable game asks of the system it runs on, read from the program
# itself:
#
#   program_test.sh <program>
#
# - a stripped 64-bit x86-64 Linux program, started by glibc's dynamic linker;
# - the libraries it links are glibc's alone: libc and libm, the dynamic
#   linker, and libpthread, libdl and librt, which are libraries of their own
#   before glibc 2.34;
# - every version it asks of them is glibc 2.31's or older, and none is of
#   the C++ or GCC runtimes, which are inside it;
# - it names the libraries that SDL loads once it starts, where the system
#   has them: X11 and its extensions, Wayland, OpenGL and EGL, PulseAudio,
#   PipeWire and ALSA.
set -euo pipefail
program=$1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -f "$program" ] || fail "no $program"
description=$(file -b "$program")
for words in "ELF 64-bit LSB" "x86-64" "dynamically linked" "interpreter /lib64/ld-linux-x86-64.so.2" \
             "for GNU/Linux" "stripped"; do
    [[ "$description" == *"$words"* ]] || fail "$program is not '$words': $description"
done
[[ "$description" != *"not stripped"* ]] || fail "$program is not stripped"

needed=$(readelf --dynamic "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | LC_ALL=C sort)
[ -n "$needed" ] || fail "readelf found no libraries that $program links"
for library in $needed; do
    case "$library" in
        libc.so.6 | libm.so.6 | libpthread.so.0 | libdl.so.2 | librt.so.1 | ld-linux-x86-64.so.2) ;;
        *) fail "$program links $library, which is no part of glibc" ;;
    esac
done

versions=$(readelf --version-info "$program" | sed -n 's/.*Name: \([^ ]*\) .*Flags.*/\1/p' | LC_ALL=C sort -u)
[ -n "$versions" ] || fail "readelf found no symbol versions in $program"
for version in $versions; do
    [[ "$version" == GLIBC_2.* ]] || fail "$program asks for $version, of no glibc"
done
newest=$(sed 's/^GLIBC_//' <<<"$versions" | sort -V | tail -n 1)
[ "$(printf '%s\n2.31\n' "$newest" | sort -V | tail -n 1)" = 2.31 ] ||
    fail "$program asks for glibc $newest, newer than 2.31: $(tr '\n' ' ' <<<"$versions")"

# SDL's names for them, as it passes them to dlopen.
loaded=$(strings -a "$program")
for library in libX11.so.6 libXext.so.6 libXcursor.so.1 libXi.so.6 libXrandr.so.2 libXss.so.1 \
               libwayland-client.so.0 libwayland-egl.so.1 libxkbcommon.so.0 libGL.so.1 libEGL.so.1 \
               libpulse-simple.so.0 libpipewire-0.3.so.0 libasound.so.2; do
    grep -qxF "$library" <<<"$loaded" || fail "$program does not load $library"
done

echo "links $(tr '\n' ' ' <<<"$needed")and asks for glibc $newest at the most; SDL loads X11, Wayland," \
     "OpenGL, EGL, PulseAudio, PipeWire and ALSA"
