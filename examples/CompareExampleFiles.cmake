# Writes the example's input file and truth anew from its tables and compares
# them with the committed ones: -DTOOL, -DSOURCE (examples/), -DOUT (a folder).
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
