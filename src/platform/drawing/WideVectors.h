#pragma once
// Marks a function whose loops work through many samples or pixels with
// the same integer arithmetic each: it is built twice, once for any x86-64
// processor and once with AVX2, whose wider vector instructions do several
// times the samples per instruction, and the processor in use picks one at
// load time. Both give the same results.
//
// Not under ThreadSanitizer: the choice is made by a resolver that runs
// while the program is being loaded, and its instrumented code would call
// the sanitizer's runtime before that is set up.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PELLMARK_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define PELLMARK_WIDE_VECTORS
#endif
