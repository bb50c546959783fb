# vesk_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
#
# Builds a benchmark program when VESK_BUILD_BENCH is on and adds it to the
# target `benchmarks`. The check run compiles them in the test flavour, which
# builds everything; their figures come from the optimised flavour.
# Benchmarks are programs, not tests: CTest never runs them.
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
