# tumarly_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> SEEDS <files or folders...>
#                         [INCLUDES <folders...>] [DEFINITIONS <definitions...>])
# One fuzz target of a reader of stored or outside data, from any component. With TUMARLY_FUZZ
# (clang) it is a libFuzzer program; otherwise a plain program that passes every seed once,
# registered as the test Fuzz.<name>. Either way it lands in <build>/fuzz/, its seeds are listed
# in <build>/fuzz/<name>.seeds and its name in <build>/fuzz/targets.txt, which fuzz/run reads.
set(TUMARLY_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
file(WRITE ${TUMARLY_FUZZ_DIR}/targets.txt "")

function(tumarly_add_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 fuzz "" "" "SOURCES;LIBS;SEEDS;INCLUDES;DEFINITIONS")
  if(NOT fuzz_SOURCES OR NOT fuzz_SEEDS)
    message(FATAL_ERROR "fuzz target ${name} needs SOURCES and SEEDS")
  endif()
  if(TUMARLY_FUZZ)
    add_executable(${name} ${fuzz_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${fuzz_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/SeedRunner.cpp)
    add_test(NAME Fuzz.${name} COMMAND ${name} ${fuzz_SEEDS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TUMARLY_FUZZ_DIR})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz ${fuzz_INCLUDES})
  target_link_libraries(${name} PRIVATE ${fuzz_LIBS})
  target_compile_definitions(${name} PRIVATE TUMARLY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             ${fuzz_DEFINITIONS})
  list(JOIN fuzz_SEEDS "\n" seeds)
  file(WRITE ${TUMARLY_FUZZ_DIR}/${name}.seeds "${seeds}\n")
  file(APPEND ${TUMARLY_FUZZ_DIR}/targets.txt "${name}\n")
endfunction()
