# vesk_add_com_module(<target> SOURCES <files...> [LIBS <targets...>] [REGISTER])
#
# Builds a class module: a shared library loaded by class id, named
# <target>.so, exporting only the entry points that VESK_COM_MODULE defines
# (the sources must use it once). With REGISTER the module is registered after
# each build into the build tree's registry, lib/vesk-classes.reg beside the
# com library, which is the registry programs of the build tree use when
# VESK_COM_REGISTRY is not set.
function(vesk_add_com_module target)
  cmake_parse_arguments(ARG "REGISTER" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE com ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_REGISTER)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env --unset=VESK_COM_REGISTRY
              $<TARGET_FILE:vesk-regsvr> $<TARGET_FILE:${target}>
      COMMENT "Registering the classes of ${target}")
  endif()
endfunction()
