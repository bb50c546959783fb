# vesk_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
#
# Builds a benchmark program when VESK_BUILD_BENCH is on and adds it to the
# target `benchmarks`, which the optimised flavour builds so that every
# benchmark program compiles. Benchmarks are programs, not tests: CTest never
# runs them.
function(vesk_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VESK_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(benchmarks ${name})
endfunction()

if(VESK_BUILD_BENCH)
  add_custom_target(benchmarks)
  find_package(benchmark REQUIRED)
endif()
