# cmake -P: writes, at build time, the approved rows of one build of the speech library from
# the model files themselves, and the same digests for the programs that run those files.
#   SETTINGS_TEMPLATE, SETTINGS  DybysBuildSettings.h.in and the header it becomes
#   DIGESTS, PREFIX              a header of <PREFIX><FILE>_SHA256 definitions, one per file
#   Q5_1, F16                    the whisper.cpp files of the rows that approve them
#   ENCODER, DECODER, TOKENS     the sherpa-onnx files of the row that approves them
#   DYBYS_GATE_SHA256, DYBYS_SILERO_SHA256, DYBYS_SILERO_SIZE  as the library's settings
# A row whose files are not given approves nothing. Headers are rewritten only when they change,
# so unchanged models build nothing again.
set(rows q5 f16 encoder decoder tokens)
set(files Q5_1 F16 ENCODER DECODER TOKENS)
set(names GGML_Q5_1 GGML_F16 ENCODER DECODER TOKENS)
set(digests "// Written by the build from the model files.\n#pragma once\n")
foreach(row file name IN ZIP_LISTS rows files names)
  set(row_${row}_sha256 "")
  set(row_${row}_size 0)
  if(DEFINED ${file})
    file(SHA256 ${${file}} row_${row}_sha256)
    file(SIZE ${${file}} row_${row}_size)
    string(APPEND digests "#define ${PREFIX}${name}_SHA256 \"${row_${row}_sha256}\"\n")
  endif()
endforeach()
configure_file(${SETTINGS_TEMPLATE} ${SETTINGS} @ONLY)
file(CONFIGURE OUTPUT ${DIGESTS} CONTENT "${digests}" @ONLY)
