# Script mode: writes HEADER and SOURCE from the text TABLE (see VeskStringTable.cmake).
file(STRINGS ${TABLE} lines ENCODING UTF-8)
set(decls "")
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+([0-9]+)[ \t]+(.*)$")
    message(FATAL_ERROR "${TABLE}: malformed string table line: ${line}")
  endif()
  set(symbol ${CMAKE_MATCH_1})
  set(number ${CMAKE_MATCH_2})
  set(text "${CMAKE_MATCH_3}")
  string(APPEND decls "constexpr int ${symbol} = ${number};\n")
  string(APPEND entries "    {${number}, \"${text}\"},\n")
endforeach()
file(WRITE ${HEADER} "#pragma once\n\nnamespace ${NAMESPACE} {\n${decls}\n"
     "// Text of the string with this id; nullptr when the table has none.\n"
     "const char* loadString(int id);\n}\n")
file(WRITE ${SOURCE} "#include \"${NAMESPACE}_strings.h\"\n\nnamespace ${NAMESPACE} {\n"
     "namespace {\nstruct Entry { int id; const char* text; };\n"
     "const Entry entries[] = {\n${entries}};\n}  // namespace\n\n"
     "const char* loadString(int id) {\n"
     "  for (const Entry& entry : entries)\n"
     "    if (entry.id == id) return entry.text;\n"
     "  return nullptr;\n}\n}  // namespace ${NAMESPACE}\n")
