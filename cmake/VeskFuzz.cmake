# vesk_add_fuzz_target(<name> [LIBS <targets...>] [INCLUDES <dirs...>]
#                      [MODULES <class modules...>])
#
# Builds fuzz/<name>.cpp as the libFuzzer program fuzz_<name> and registers a
# CTest test (label fuzz) that replays its seed corpus fuzz/corpus/<name>/.
# scripts/fuzz runs the programs. MODULES are class modules the program creates
# classes from at run time: they are built (and so registered into the build
# tree's registry) before it.
function(vesk_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;MODULES" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "vesk_add_fuzz_target(${name}): no seed corpus at ${corpus}")
  endif()
  add_executable(fuzz_${name} ${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${ARG_INCLUDES})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  if(ARG_MODULES)
    add_dependencies(fuzz_${name} ${ARG_MODULES})
  endif()
  add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name} -runs=0 ${corpus})
  set_tests_properties(fuzz_${name}_corpus PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")
endfunction()
