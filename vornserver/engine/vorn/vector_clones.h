#pragma once

// Marks a function to be compiled three times, for AVX-512 (x86-64-v4), for
// AVX2 and for the baseline, with the processor's choice made at load time.
// Vector lanes are independent elements and the build fuses no multiply-adds,
// so all give the same bits. Its helpers must be inlined into it
// (`[[gnu::always_inline]]`) to be compiled for the wider units too.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VORN_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VORN_VECTOR_CLONES
#endif

// Whether the processor has 32 vector registers (AVX-512): tiles of twice the
// width then fit in registers.
inline bool vorn_wide_vector_registers() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return wide;
#else
  return false;
#endif
}

// No vector crosses a call in the files that use this (their helpers are all
// inlined), so the note that passing one without AVX changes the calling
// convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
