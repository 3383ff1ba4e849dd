# Where the Windows game's files go, for the zip and the installer alike:
#
#   zarkovane.exe        the game
#   assets/              its sounds, star field and font, read from the
#                        folder the game is started in
#   LICENSE.txt          the game's licence
#   licenses/<library>/  the licence of every library linked into the game,
#                        with a README.txt that says which is which
#
# and the packages made of them with CPack (`cpack --config
# <build>/CPackConfig.cmake`, or `./build.sh windows`):
#
#   zarkovane-<version>-win64.zip        the folder above, named as the zip, to
#                                        unpack and play
#   zarkovane-<version>-win64-setup.exe  an installer: a licence page, the
#       folder under Program Files, a Start-menu entry that starts the game
#       in it, an entry among the installed programs and an uninstaller

install(TARGETS zarkovane RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The libraries' licences as the dependency build keeps them, one folder per
# library, and those of the C and C++ runtimes that mingw-w64 links in, from
# their Debian packages. Each file gets a name that Windows opens as text.
function(zarkovane_install_licence source folder)
  get_filename_component(name ${source} NAME)
  if(NOT name MATCHES "\\.")
    string(APPEND name .txt)
  endif()
  install(FILES ${source} DESTINATION licenses/${folder} RENAME ${name})
endfunction()

zarkovane_dependency_licences(licences)
foreach(licence IN LISTS licences)
  get_filename_component(folder ${licence} DIRECTORY)
  zarkovane_install_licence(${licences_DIR}/${licence} ${folder})
endforeach()
# Which library each folder belongs to, with FreeType's credit.
install(FILES licenses-README.txt DESTINATION licenses RENAME README.txt)
foreach(runtime gcc-mingw-w64:gcc-mingw-w64-x86-64-win32 mingw-w64:mingw-w64-x86-64-dev)
  string(REPLACE ":" ";" runtime ${runtime})
  list(GET runtime 0 folder)
  list(GET runtime 1 package)
  find_file(ZARKOVANE_COPYRIGHT_${package} copyright PATHS /usr/share/doc/${package}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            DOC "The copyright file of the Debian package ${package}, whose runtime the game links")
  if(NOT ZARKOVANE_COPYRIGHT_${package})
    message(FATAL_ERROR "/usr/share/doc/${package}/copyright not found: is ${package} installed?")
  endif()
  zarkovane_install_licence(${ZARKOVANE_COPYRIGHT_${package}} ${folder})
endforeach()

# --- the zip and the installer --------------------------------------------------------

set(CPACK_GENERATOR ZIP NSIS64)
# The NSIS lines below reach the installer script as written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_FILE_NAME zarkovane-${zarkovane_version}-win64)
# The installer's name ends in -setup (platform/windows/cpack_options.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake)

# C:\Program Files\Zarkovane, with Start menu\Programs\Zarkovane.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zarkovane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zarkovane)
set(CPACK_NSIS_PACKAGE_NAME Zarkovane)
set(CPACK_NSIS_DISPLAY_NAME Zarkovane)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MUI_ICON ${zarkovane_icon})
set(CPACK_NSIS_MUI_UNIICON ${zarkovane_icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME zarkovane.exe)
# The 64-bit installer: it writes to the 64-bit registry and Program Files,
# and runs where no 32-bit Windows programs can.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# An older version is uninstalled first, so that no file of it is left.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry: the game, started in the install folder, where it
# finds assets/ (NSIS gives a shortcut the current output folder as its
# working folder).
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  SetOutPath \"$INSTDIR\"
  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Zarkovane.lnk\" \"$INSTDIR\\zarkovane.exe\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Zarkovane.lnk\"")
include(CPack)
