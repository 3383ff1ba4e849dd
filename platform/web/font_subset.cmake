# zarkovane_font_subset(<output>): the game's font cut down to the glyphs its
# text can show (subset_font.py, with Debian's fonttools), for the browser's
# data file and for the test that holds it to the whole font.
# Debian's fonttools (python3-fonttools, for /usr/bin/python3): its pyftsubset
# stands for the package.
find_program(ZARKOVANE_PYFTSUBSET pyftsubset REQUIRED)
set(zarkovane_subset_script ${CMAKE_CURRENT_LIST_DIR}/subset_font.py)

function(zarkovane_font_subset output)
  set(font ${PROJECT_SOURCE_DIR}/assets/fonts/arial.ttf)
  add_custom_command(OUTPUT ${output}
    COMMAND ${zarkovane_subset_script} ${font} ${output}
    DEPENDS ${font} ${zarkovane_subset_script}
    COMMENT "Cutting the font down to printable ASCII"
    VERBATIM)
endfunction()
