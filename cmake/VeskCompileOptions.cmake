# Warnings, determinism and sanitizers for every target of the project.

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

# A shared library must resolve all of its own symbols (under clang's
# sanitizers the runtime lives in the program, so not there).
if(NOT VESK_FUZZ)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--no-undefined>
                   $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>:LINKER:--no-undefined>)
endif()
