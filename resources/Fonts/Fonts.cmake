# The bundle's Fonts folder, filled from the Debian font packages listed in fonts.tsv.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/fonts.tsv font_lines REGEX "^[^#]")
set(font_outputs)
foreach(line ${font_lines})
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 package)
  list(GET fields 2 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: install ${package} (scripts/setup)")
  endif()
  set(output ${TUMARLY_SHARE_DIR}/Fonts/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
    DEPENDS ${source} ${CMAKE_CURRENT_LIST_DIR}/fonts.tsv VERBATIM)
  list(APPEND font_outputs ${output})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fonts.tsv)
add_custom_target(TumarlyFonts ALL DEPENDS ${font_outputs})
