# The bundle's Images folder: our own drawings, rendered from SVG at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(tumarly_images)
# tumarly_render_image(<name> <width> <height>): Images/<name>.svg to Images/<name>.png.
function(tumarly_render_image name width height)
  set(source ${CMAKE_CURRENT_LIST_DIR}/${name}.svg)
  set(output ${TUMARLY_SHARE_DIR}/Images/${name}.png)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TUMARLY_SHARE_DIR}/Images
    COMMAND ${RSVG_CONVERT} --width ${width} --height ${height} --format png
            --output ${output} ${source}
    DEPENDS ${source} VERBATIM)
  set(tumarly_images ${tumarly_images} ${output} PARENT_SCOPE)
endfunction()
# Four times the candidate header's 18-point logo, so it stays sharp on dense screens.
tumarly_render_image(TumarlyCandidateIcon 72 72)
# The banner's 49-point icon at four times, which also serves as the window icon.
tumarly_render_image(TumarlyIcon 196 196)
# The banner's panorama, drawn about 1.64 window widths wide at twice the banner's height.
tumarly_render_image(TumarlyPanorama 2400 240)
add_custom_target(TumarlyImages ALL DEPENDS ${tumarly_images})
