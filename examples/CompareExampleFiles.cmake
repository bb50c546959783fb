# Writes the example's input file and truth anew from its tables and compares
# them with the committed ones; then refuses a faulty input file as a
# document: -DTOOL, -DSOURCE (examples/), -DOUT (a folder).
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} input ${OUT}/example.inp ${OUT}/example-truth.txt
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vesk-example-files failed: ${result}")
endif()
foreach(file example.inp example-truth.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/${file} ${OUT}/${file}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "examples/${file} is not what the tables give; "
                        "regenerate it: vesk-example-files input examples/example.inp examples/example-truth.txt")
  endif()
endforeach()

# A document is made from an input file only as a whole: a line the reader
# refuses (a negative standard deviation) is named with its file and line,
# and no document is written.
file(WRITE ${OUT}/negative.inp
  "TOVR   V O R N   -   NETWORK\n\n  PROJECT = \n\n"
  "Theodolite Stations\nS1 0f 0f 0f 0f 0f 0f\n\nS2 10f 0f 0f 0f 0f 0f\n\nEND\n\n"
  "Object Points\nP1 5 5 1\n\nEND\n\nDistances\nS1 P1 7.1 -3e-05\nEND\n\n"
  "Observations\nS1 P1 50 90 3e-04 3e-04\nS2 P1 150 90 3e-04 3e-04\nEND\n")
file(REMOVE ${OUT}/negative.vsk)
execute_process(COMMAND ${TOOL} document ${OUT}/negative.inp ${OUT}/negative.vsk
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0 OR EXISTS ${OUT}/negative.vsk OR NOT errors MATCHES
   "negative\\.inp: Line 18: 'S1 P1 7\\.1 -3e-05[^']*' The standard deviation -3e-05 is negative")
  message(FATAL_ERROR "a refused line must fail the document with its file and line: ${result}\n${errors}")
endif()
