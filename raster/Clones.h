#pragma once

// A function built for AVX2 and for the baseline processor, the version taken
// when the program loads. KORVEL_DEFAULT_CLONES builds the baseline alone, so
// that tests run it on any machine.
#ifdef KORVEL_DEFAULT_CLONES
#define KORVEL_CLONED
#else
#define KORVEL_CLONED __attribute__((target_clones("avx2", "default")))
#endif
