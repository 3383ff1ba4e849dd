# The portable Linux game, built inside the Debian 11 root of build_root.sh
# with its GCC and glibc 2.31. Naming the system makes CMake treat this as a
# cross build, as it is in spirit: libraries are looked up only in the
# prefixes named by CMAKE_FIND_ROOT_PATH (the dependency build), never among
# the root's own.
#
# The C++ and GCC runtimes are linked into the program, which then asks the
# player's system for glibc alone; hardened as Debian hardens its packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-z,relro,-z,now -Wl,--as-needed")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
