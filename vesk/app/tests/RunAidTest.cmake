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

# In one dimension the sz column holds the heights' standard deviations.
run_aid(heights)
if(NOT code EQUAL 0 OR NOT output MATCHES "\nB +[-0-9.]+ +[-0-9.]+ +[-0-9.]+ +([0-9.]+)\n")
  message(FATAL_ERROR "the heights must be calculated")
endif()
if(CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "B's height has a standard deviation, not ${CMAKE_MATCH_1}")
endif()
