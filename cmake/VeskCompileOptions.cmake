# Warnings, determinism and sanitizers for every target of the project.

add_compile_options(-Wall -Wextra)

# Engine numerics must not depend on whether the compiler fuses multiply-adds.
add_compile_options(-ffp-contract=off)

if(VESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# A shared library must resolve all of its own symbols.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--no-undefined>
                 $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>:LINKER:--no-undefined>)
