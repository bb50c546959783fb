# vesk_string_table(<target> NAMESPACE <ns> TABLE <file>)
#
# Turns a text table into a string table compiled into <target>. Each line of the
# table is `<SYMBOL> <number> <text>`; blank lines and lines starting with '#' are
# skipped, and the text may use C escapes (\n, \t, \", \\). The generated header
# <ns>_strings.h declares `constexpr int <SYMBOL> = <number>;` for every entry and
# `const char* <ns>::loadString(int id)`, which returns nullptr for an unknown id.
function(vesk_string_table target)
  cmake_parse_arguments(ARG "" "NAMESPACE;TABLE" "" ${ARGN})
  get_filename_component(table ${ARG_TABLE} ABSOLUTE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/strings)
  set(header ${out_dir}/${ARG_NAMESPACE}_strings.h)
  set(source ${out_dir}/${ARG_NAMESPACE}_strings.cpp)
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DNAMESPACE=${ARG_NAMESPACE} -DHEADER=${header}
            -DSOURCE=${source} -DTABLE=${table}
            -P ${VESK_CMAKE_DIR}/VeskStringTableGenerate.cmake
    DEPENDS ${table} ${VESK_CMAKE_DIR}/VeskStringTableGenerate.cmake
    COMMENT "Generating string table ${ARG_NAMESPACE}")
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
