# Where the Windows game's files go, for the zip and the installer alike:
#
#   zarkovane.exe        the game, which enters its own folder to read
#   assets/              its sounds, star field and font (without the
#                        source tree's assets/README.md, which speaks of
#                        the Linux layout: README.txt says the same for
#                        Windows)
#   README.txt           the player's instructions
#   LICENSE.txt          the game's licence
#   licenses/<library>/  the licence of every library linked into the game,
#                        with a README.txt that says which is which
#
# Every text file among them (the font's licence, assets/fonts/LICENSE.txt,
# too) has a .txt name, so that a double-click opens it, and Windows' line
# ends, so that every editor shows its lines.
#
# and the packages made of them with CPack (`cpack --config
# <build>/CPackConfig.cmake`, or `./build.sh windows`):
#
#   zarkovane-<version>-win64.zip        the folder above, named as the zip, to
#                                        unpack and play
#   zarkovane-<version>-win64-setup.exe  an installer (NSIS.template.in): a
#       licence page, the folder under Program Files, a Start-menu folder,
#       an entry among the installed programs and an uninstaller, none of
#       which goes on while the game runs

# zarkovane_install_text(<source> <folder> [<name>]): a text file installed
# into <folder> (as <name>) with Windows' line ends and a name that ends in
# .txt (LICENSE becomes LICENSE.txt, COPYING.LIB becomes COPYING.LIB.txt).
# Its bytes are kept but for the line ends: no @-name in a licence is
# touched.
function(zarkovane_install_text source folder)
  get_filename_component(name ${source} NAME)
  if(ARGC GREATER 2)
    set(name ${ARGV2})
  endif()
  if(NOT name MATCHES "\\.txt$")
    string(APPEND name .txt)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/text/${folder}/${name})
  file(WRITE ${copy} "${text}")
  install(FILES ${copy} DESTINATION ${folder})
endfunction()

install(TARGETS zarkovane RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets DESTINATION .
        PATTERN README.md EXCLUDE PATTERN LICENSE EXCLUDE)
zarkovane_install_text(${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE assets/fonts)
zarkovane_install_text(${PROJECT_SOURCE_DIR}/LICENSE .)
configure_file(README.txt.in README.txt @ONLY)
zarkovane_install_text(${CMAKE_CURRENT_BINARY_DIR}/README.txt .)

# The libraries' licences as the dependency build keeps them, one folder per
# library, and those of the C and C++ runtimes that mingw-w64 links in, from
# their Debian packages.
zarkovane_dependency_licences(licences)
foreach(licence IN LISTS licences)
  get_filename_component(folder ${licence} DIRECTORY)
  zarkovane_install_text(${licences_DIR}/${licence} licenses/${folder})
endforeach()
# Which library each folder belongs to, with FreeType's credit.
zarkovane_install_text(${CMAKE_CURRENT_SOURCE_DIR}/licenses-README.txt licenses README.txt)
foreach(runtime gcc-mingw-w64:gcc-mingw-w64-x86-64-win32 mingw-w64:mingw-w64-x86-64-dev)
  string(REPLACE ":" ";" runtime ${runtime})
  list(GET runtime 0 folder)
  list(GET runtime 1 package)
  zarkovane_runtime_licence(copyright ${package})
  zarkovane_install_text(${copyright} licenses/${folder})
endforeach()

# --- the zip and the installer --------------------------------------------------------

set(CPACK_GENERATOR ZIP NSIS64)
# The values below reach the installer script as written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_FILE_NAME zarkovane-${zarkovane_version}-win64)
# The installer's name ends in -setup (platform/windows/cpack_options.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake)

# The installer script is our own, NSIS.template.in in this folder, which
# CPack finds on this path; it takes every CPACK_ value set here. The
# installer goes to C:\Program Files\Zarkovane, with Start menu\Programs\Zarkovane.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zarkovane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zarkovane)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_MUI_ICON ${zarkovane_icon})
set(CPACK_NSIS_MUI_UNIICON ${zarkovane_icon})
set(CPACK_ZARKOVANE_HEADER_PICTURE ${PROJECT_SOURCE_DIR}/packaging/icons/installer-header.bmp)
set(CPACK_ZARKOVANE_WELCOME_PICTURE ${PROJECT_SOURCE_DIR}/packaging/icons/installer-welcome.bmp)
set(CPACK_ZARKOVANE_RUNNING_MUTEX ${zarkovane_running_mutex})
set(CPACK_ZARKOVANE_VERSION_QUAD ${zarkovane_version_quad})
set(CPACK_ZARKOVANE_COPYRIGHT ${zarkovane_copyright})
set(CPACK_ZARKOVANE_HOMEPAGE ${zarkovane_homepage})
set(CPACK_ZARKOVANE_LIST_FILES ${CMAKE_CURRENT_LIST_DIR}/list_game_files.sh)
set(CPACK_ZARKOVANE_NAME_THE_UNINSTALLER ${CMAKE_CURRENT_LIST_DIR}/name_the_uninstaller.py)

# The licence page shows its text in a box narrower than the licence's
# lines, which would break each of them twice: each paragraph goes on one
# line instead, for the box to fill.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n[ \t]*\n[ \t\n]*" "\r\r" licence "${licence}")
string(REPLACE "\n" " " licence "${licence}")
string(REPLACE "\r\r" "\r\n\r\n" licence "${licence}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/licence-page.txt "${licence}\r\n")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/licence-page.txt)
include(CPack)
