# The bundle's Images folder: our own drawings, rendered from SVG at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
# Rendered at four times the header's 18-point logo so it stays sharp on dense screens.
set(candidate_icon_source ${CMAKE_CURRENT_LIST_DIR}/TumarlyCandidateIcon.svg)
set(candidate_icon ${TUMARLY_SHARE_DIR}/Images/TumarlyCandidateIcon.png)
add_custom_command(OUTPUT ${candidate_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TUMARLY_SHARE_DIR}/Images
  COMMAND ${RSVG_CONVERT} --width 72 --height 72 --format png
          --output ${candidate_icon} ${candidate_icon_source}
  DEPENDS ${candidate_icon_source} VERBATIM)
add_custom_target(TumarlyImages ALL DEPENDS ${candidate_icon})
