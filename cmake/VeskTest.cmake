# vesk_add_test(<name> LABEL unit|gui|gl SOURCES <files...> [LIBS <targets...>]
#               [TIMEOUT <seconds>] [THREADS] [NO_UNITY])
#
# Builds one GoogleTest executable and registers it with CTest under <name>,
# carrying its label so that scripts/test can run `gl` tests under an X server.
# A test still running after TIMEOUT seconds (600 unless given) is stopped and
# reported as failed, so a hang never holds up a run. THREADS adds the label
# `threads` to a test that runs work on several threads: CI runs those under
# ThreadSanitizer too.
#
# Each test also joins the build target of each of its labels (tests_unit,
# tests_gui, tests_gl, tests_threads), so that a flavour builds just the tests
# it runs.
#
# A test program's sources are compiled in batches like every target's (see
# VESK_UNITY_BUILD); NO_UNITY compiles a program's sources one by one.

function(vesk_add_test name)
  cmake_parse_arguments(ARG "THREADS;NO_UNITY" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(NOT VESK_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_LABEL MATCHES "^(unit|gui|gl)$")
    message(FATAL_ERROR "vesk_add_test(${name}): LABEL must be unit, gui or gl")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(environment "VESK_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_LABEL STREQUAL "gui")
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  set(labels ${ARG_LABEL})
  if(ARG_THREADS)
    list(APPEND labels threads)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT "${environment}")
  foreach(label IN LISTS labels)
    add_dependencies(tests_${label} ${name})
  endforeach()
endfunction()

if(VESK_BUILD_TESTS)
  foreach(label unit gui gl threads)
    add_custom_target(tests_${label})
  endforeach()
endif()
