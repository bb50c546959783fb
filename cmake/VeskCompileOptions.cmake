# Warnings, determinism, sanitizers, batching, linker and archives for every
# target of the project.

# Most of a source's compile time is the headers it shares with the other
# sources of its target, so each target's sources are compiled in batches of
# eight, each batch one translation unit. So a source file must not define at
# namespace scope (anonymous namespaces and `static` included) a name another
# source of the same target defines too, nor bring a `using namespace` or a
# macro into the files after it: shared helpers belong in a header of their
# own. A file that cannot follow that gets the source property
# SKIP_UNITY_BUILD_INCLUSION. Off, every source is compiled on its own, which
# makes a one-file change cheaper to rebuild.
option(VESK_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${VESK_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

add_compile_options(-Wall -Wextra)

# Engine numerics must not depend on whether the compiler fuses multiply-adds.
add_compile_options(-ffp-contract=off)

if(VESK_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

if(VESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# ThreadSanitizer: its own flavour, since it cannot be combined with ASan.
if(VESK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# libFuzzer (clang): every library carries the fuzzer's coverage hooks; the
# fuzz programs link the fuzzer itself.
if(VESK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links in a fraction of GNU ld's time, most of all the sanitized
# programs; where the compiler cannot use it, its default linker serves. Unlike
# GNU ld, lld also takes a symbol from a static library named before the one
# that needs it; --warn-backrefs reports that, so that the order stays right
# for GNU ld.
option(VESK_LLD "Link with lld where the compiler can" ON)
if(VESK_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VESK_HAVE_LLD)
  if(VESK_HAVE_LLD)
    add_link_options(-fuse-ld=lld LINKER:--warn-backrefs)
    if(VESK_WARNINGS_AS_ERRORS)
      add_link_options(LINKER:--fatal-warnings)
    endif()
  else()
    message(STATUS "lld not found: linking with the compiler's default linker")
  endif()
endif()

# Static libraries never leave the build tree, so they are thin archives: an
# archive names its objects instead of holding a copy of them.
foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> --thin qc <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> --thin q <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# A shared library must resolve all of its own symbols (under clang's
# sanitizers the runtime lives in the program, so not there).
if(NOT VESK_FUZZ)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--no-undefined>
                   $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>:LINKER:--no-undefined>)
endif()
