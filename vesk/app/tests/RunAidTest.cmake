# The run aid of the real program, as scripts/run starts it, on a document of
# each way a calculation ends: -DVESK (the program), -DDOCUMENTS (the writer
# of the documents), -DEXAMPLE (examples/example.inp), -DOUT (a folder).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${DOCUMENTS} ${EXAMPLE} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vesk-run-aid-documents failed: ${result}")
endif()

# Runs the program on the document with the run aid; its exit code, what it
# printed and how many seconds it took.
function(run_aid document)
  string(TIMESTAMP start "%s")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env VESK_RUN_CALCULATE=1 VESK_RUN_SCREENSHOT=${OUT}/${document}.png
            QT_QPA_PLATFORM=offscreen ${VESK} ${OUT}/${document}.vsk
    RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
  string(TIMESTAMP end "%s")
  math(EXPR seconds "${end} - ${start}")
  message(STATUS "${document}: exit ${code} after ${seconds} s\n${output}${errors}")
  set(code ${code} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
  set(seconds ${seconds} PARENT_SCOPE)
endfunction()

# A run the engine refuses ends the program as soon as it is refused, with
# the engine's reason and a failing exit code; no picture is taken.
run_aid(seen-once)
if(code EQUAL 0 OR NOT errors MATCHES "Calculation failed: Not enough observations for P9 \\(engine code -3\\)\\.")
  message(FATAL_ERROR "a refused run must end the program with its reason")
endif()
if(seconds GREATER 30 OR EXISTS ${OUT}/seen-once.png)
  message(FATAL_ERROR "a refused run must end the program at once, without a picture")
endif()

# A document whose automatic calculation is on already is calculated, not
# switched off.
run_aid(calculating)
if(NOT code EQUAL 0 OR NOT EXISTS ${OUT}/calculating.png OR NOT output MATCHES "\nP05 ")
  message(FATAL_ERROR "a document calculating already must be calculated")
endif()

# A document in millimetres prints the same millimetres as one in metres.
string(REGEX MATCH "\nP05 [^\n]*" metres_row "${output}")
run_aid(millimetres)
string(REGEX MATCH "\nP05 [^\n]*" millimetres_row "${output}")
if(NOT code EQUAL 0 OR metres_row STREQUAL "" OR NOT millimetres_row STREQUAL metres_row)
  message(FATAL_ERROR "a document in millimetres must print '${metres_row}', not '${millimetres_row}'")
endif()

# In one dimension the sz column holds the heights' standard deviations.
run_aid(heights)
if(NOT code EQUAL 0 OR NOT output MATCHES "\nB +[-0-9.]+ +[-0-9.]+ +[-0-9.]+ +([0-9.]+)\n")
  message(FATAL_ERROR "the heights must be calculated")
endif()
if(CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "B's height has a standard deviation, not ${CMAKE_MATCH_1}")
endif()

# A run that fails on singular normal equations says so in a surveyor's
# words, not with the engine's last progress line.
run_aid(singular)
if(code EQUAL 0 OR errors MATCHES "Start inversion" OR NOT errors MATCHES
   "Calculation failed: the normal equations are singular: the datum or some point is not determined by the observations and weights given \\(engine code -5\\)\\.")
  message(FATAL_ERROR "a singular system must be named as the run's reason")
endif()

# A run that succeeds with notes prints each on the error output, as the
# status line's tooltip words it, and still succeeds.
run_aid(notes)
if(NOT code EQUAL 0 OR NOT output MATCHES "\nP1 ")
  message(FATAL_ERROR "a run with notes must succeed and print its table")
endif()
foreach(note "The datum was completed as a free network: "
             "The horizontal angle S1 -> P1 has standard deviation 0.000003 gon, below 1e-7 rad: it is weighted as 1e-8 rad\\."
             "2 readings of vertical sights were left out\\.")
  if(NOT errors MATCHES "${note}")
    message(FATAL_ERROR "the run's note is not on the error output: ${note}")
  endif()
endforeach()
