# vesk_embed_files(<target> NAMESPACE <ns> FILES <files...>)
#
# Compiles each file into <target> as a byte array and generates
# <ns>_embedded.h, which declares `std::string_view <ns>::embedded(std::string_view name)`
# returning the bytes of the file with that base name (empty when unknown).
function(vesk_embed_files target)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${out_dir}/${ARG_NAMESPACE}_embedded.h)
  set(source ${out_dir}/${ARG_NAMESPACE}_embedded.cpp)
  set(inputs)
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(abs ${file} ABSOLUTE)
    list(APPEND inputs ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DNAMESPACE=${ARG_NAMESPACE} -DHEADER=${header}
            -DSOURCE=${source} "-DINPUTS=${inputs}"
            -P ${VESK_CMAKE_DIR}/VeskEmbedGenerate.cmake
    DEPENDS ${inputs} ${VESK_CMAKE_DIR}/VeskEmbedGenerate.cmake
    COMMENT "Embedding files for ${ARG_NAMESPACE}"
    VERBATIM)
  # Compiled on its own: the tables generated for one namespace (these and the
  # string table's) share their helpers' names.
  set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()

set(VESK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
