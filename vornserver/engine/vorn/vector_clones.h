#pragma once

// Marks a function to be compiled three times, for AVX-512 (x86-64-v4), for
// AVX2 and for the baseline, with the processor's choice made at load time.
// Vector lanes are independent elements and the build fuses no multiply-adds,
// so all give the same bits. Its helpers must be inlined into it
// (`[[gnu::always_inline]]`) to be compiled for the wider units too. A build
// with VORN_WIDEST_VECTORS_AVX2 or _BASELINE leaves out the wider units, so
// that tests reach the narrower paths on a processor that has the wider ones.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    defined(VORN_WIDEST_VECTORS_AVX2)
#define VORN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(VORN_WIDEST_VECTORS_BASELINE)
#define VORN_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VORN_VECTOR_CLONES
#endif

// No vector crosses a call in the files that use this (their helpers are all
// inlined), so the note that passing one without AVX changes the calling
// convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
