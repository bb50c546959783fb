# Script mode: writes HEADER and SOURCE embedding INPUTS (see VeskEmbed.cmake).
file(WRITE ${HEADER} "#pragma once\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n"
     "// Bytes of the embedded file with this base name; empty when there is none.\n"
     "std::string_view embedded(std::string_view name);\n}\n")

set(body "#include \"${NAMESPACE}_embedded.h\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  get_filename_component(name ${input} NAME)
  string(APPEND body "const char file${index}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${name}\", std::string_view(file${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "struct Entry { std::string_view name; std::string_view bytes; };\n"
       "const Entry entries[] = {\n${table}    {\"\", {}}};\n}  // namespace\n\n"
       "std::string_view embedded(std::string_view name) {\n"
       "  for (const Entry& entry : entries)\n"
       "    if (!entry.name.empty() && entry.name == name) return entry.bytes;\n"
       "  return {};\n}\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${SOURCE} "${body}")
