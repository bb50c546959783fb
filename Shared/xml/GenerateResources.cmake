# Script mode: from TABLE writes the resource header (HEADER), the template
# listing (LISTING) and the C++ table of embedded files (SOURCE).
file(STRINGS ${TABLE} lines ENCODING UTF-8)
set(defines "")
set(listing "")
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+([0-9]+)([ \t]+([^ \t]+))?$")
    message(FATAL_ERROR "${TABLE}: malformed line: ${line}")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(id ${CMAKE_MATCH_2})
  set(file ${CMAKE_MATCH_4})
  string(LENGTH "${id}" digits)
  math(EXPR padding "8 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  list(APPEND defines "${zeros}${id}#define ${name} ${id}")
  if(file)
    string(APPEND listing "${name} RCDATA DISCARDABLE \"Shared/xml/${file}\"\r\n")
    string(APPEND entries "    {${id}, \"${file}\"},\n")
  endif()
endforeach()
list(SORT defines)
set(header "// Resource ids of the data layer.\r\n//\r\n")
foreach(define IN LISTS defines)
  string(SUBSTRING "${define}" 8 -1 define)
  string(APPEND header "${define}\r\n")
endforeach()
string(APPEND header "\r\n// Next free values of the resource editor\r\n//\r\n#ifdef RESOURCE_EDITOR\r\n"
       "#define NEXT_RESOURCE_VALUE 3200\r\n#define NEXT_COMMAND_VALUE 32768\r\n"
       "#define NEXT_CONTROL_VALUE 3300\r\n#define NEXT_SYMBOL_VALUE 102\r\n#endif\r\n")
file(WRITE ${HEADER} "${header}")
file(WRITE ${LISTING} "${listing}")
file(WRITE ${SOURCE} "#include \"data_util/DataResources.h\"\n#include \"data_util_strings.h\"\n"
     "#include \"data_util_xml_embedded.h\"\n\nnamespace {\n"
     "constexpr RawDataResource kRawData[] = {\n${entries}"
     "    {10007, \"templates.rc\"},\n    {10008, \"resource.h\"},\n};\n}  // namespace\n\n"
     "const ResourceModule& DataResources() {\n"
     "  static const ResourceModule resources{&data_util::loadString, &data_util_xml::embedded, kRawData};\n"
     "  return resources;\n}\n")
