// State that each search thread keeps for itself: the board, the search's tables, the
// evaluation's scratch. One declaration gives a variable its thread's copy; every name stays.
#pragma once

// constinit: no initialisation function runs behind an access. A position-dependent program
// (Linux; the engine's programs are built so) reaches each copy at a fixed offset from the
// thread pointer, as cheaply as a plain global.
#if defined(__GNUC__) && !defined(__PIC__) && !defined(_WIN32)
#define PER_THREAD constinit thread_local __attribute__((tls_model("local-exec")))
#else
#define PER_THREAD constinit thread_local
#endif
