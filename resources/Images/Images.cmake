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
set(image_outputs ${candidate_icon})
# The dictation panel's 16-point symbols, at four times their size; tinted when shown.
foreach(symbol waveform exclamationmark.circle)
  set(output ${TUMARLY_SHARE_DIR}/Images/${symbol}.png)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TUMARLY_SHARE_DIR}/Images
    COMMAND ${RSVG_CONVERT} --width 64 --height 64 --format png
            --output ${output} ${CMAKE_CURRENT_LIST_DIR}/${symbol}.svg
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${symbol}.svg VERBATIM)
  list(APPEND image_outputs ${output})
endforeach()
add_custom_target(TumarlyImages ALL DEPENDS ${image_outputs})
