# What every package of the game says about itself, the Debian package and
# the Windows zip and installer alike: its name, maker and description, and
# its version, which is the newest entry of packaging/changelog.
#
# Sets zarkovane_version, zarkovane_homepage (the project's address, as the
# AppStream data gives it) and the CPACK_PACKAGE_* values below.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog zarkovane_changelog_head LIMIT_COUNT 1)
if(NOT zarkovane_changelog_head MATCHES "^zarkovane \\(([0-9][^)]*)\\)")
  message(FATAL_ERROR "packaging/changelog does not start with a 'zarkovane (<version>)' entry")
endif()
set(zarkovane_version ${CMAKE_MATCH_1})

set(zarkovane_metainfo ${CMAKE_CURRENT_LIST_DIR}/io.github.zarkovane.Zarkovane.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zarkovane_metainfo})
file(STRINGS ${zarkovane_metainfo} zarkovane_homepage REGEX "<url type=\"homepage\">" LIMIT_COUNT 1)
if(NOT zarkovane_homepage MATCHES "<url type=\"homepage\">([^<]+)</url>")
  message(FATAL_ERROR "${zarkovane_metainfo} names no homepage")
endif()
set(zarkovane_homepage ${CMAKE_MATCH_1})

set(CPACK_PACKAGE_NAME zarkovane)
set(CPACK_PACKAGE_VERSION ${zarkovane_version})
set(CPACK_PACKAGE_VENDOR "The Zarkovane developers")
set(CPACK_PACKAGE_CONTACT "The Zarkovane developers <zarkovane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter: a green ship against waves of enemies")
set(CPACK_PACKAGE_DESCRIPTION "\
Your green ship sits at the bottom of the screen; waves of fifty enemies
fly in from above, take their places in a formation that sweeps from side
to side and steps down every time it touches an edge, and fire back now
and then. Every enemy is worth ten points and every fifty kills win back
a life, up to three. A settings panel sets the sound volume and
fullscreen mode.")
