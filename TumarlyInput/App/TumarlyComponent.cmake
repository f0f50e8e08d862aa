# Writes TumarlyInput's IBus component for a bundle tree at `prefix`, for the build and for
# cmake --install. Needs TUMARLY_CONNECTION_NAME, PROJECT_VERSION and
# TUMARLY_COMPONENT_TEMPLATE.

function(tumarly_xml_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(tumarly_write_component file prefix)
  # The daemon and the desktop's settings split the command lines as a shell does.
  set(program "${prefix}/bin/TumarlyInput")
  if(NOT program MATCHES "^[A-Za-z0-9/._+,:@%=-]+$")
    string(REPLACE "'" "'\\''" program "${program}")
    set(program "'${program}'")
  endif()
  tumarly_xml_text(TUMARLY_PROGRAM "${program}")
  tumarly_xml_text(TUMARLY_ICON "${prefix}/share/tumarly/Images/TumarlyCandidateIcon.svg")
  configure_file("${TUMARLY_COMPONENT_TEMPLATE}" "${file}" @ONLY)
endfunction()
