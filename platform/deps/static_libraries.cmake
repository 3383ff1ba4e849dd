# The SDL2 family as the foreign dependency build installs it (see
# build_deps.sh): static libraries, found through CMAKE_FIND_ROOT_PATH.
#
# Static SDL2_image, SDL2_mixer and SDL2_ttf export only their "-static"
# targets; each also gets the plain name that the game links on every
# platform. FreeType was built to inflate with the same zlib as libpng, which
# its imported target does not say, so it is said here: with static
# libraries the linker needs zlib after FreeType.
find_package(ZLIB REQUIRED)
foreach(library SDL2 SDL2_image SDL2_mixer SDL2_ttf)
  find_package(${library} REQUIRED CONFIG)
  if(NOT TARGET ${library}::${library})
    add_library(${library}::${library} ALIAS ${library}::${library}-static)
  endif()
endforeach()
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# zarkovane_dependency_licences(<var>): the licence files the dependency build
# keeps, one folder per library, as paths relative to <prefix>/share/licenses
# in <var>, and that folder in <var>_DIR. Each platform ships them with the
# game.
function(zarkovane_dependency_licences var)
  foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
    file(GLOB_RECURSE licences RELATIVE ${root}/share/licenses ${root}/share/licenses/*)
    if(licences)
      set(${var} ${licences} PARENT_SCOPE)
      set(${var}_DIR ${root}/share/licenses PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No licence files under <root>/share/licenses in CMAKE_FIND_ROOT_PATH: "
                      "is the dependency build's prefix among them?")
endfunction()

# zarkovane_runtime_licence(<var> <package>): the copyright file of the
# Debian package <package> of this build machine (or build root), whose
# runtime a platform links into the game, in <var>. A missing one stops the
# configuration.
function(zarkovane_runtime_licence var package)
  find_file(ZARKOVANE_COPYRIGHT_${package} copyright PATHS /usr/share/doc/${package}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            DOC "The copyright file of the Debian package ${package}, whose runtime the game links")
  if(NOT ZARKOVANE_COPYRIGHT_${package})
    message(FATAL_ERROR "/usr/share/doc/${package}/copyright not found: is ${package} installed?")
  endif()
  set(${var} ${ZARKOVANE_COPYRIGHT_${package}} PARENT_SCOPE)
endfunction()
