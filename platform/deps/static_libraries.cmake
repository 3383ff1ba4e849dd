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
