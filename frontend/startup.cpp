#include "frontend/startup.h"

#include "board/fen.h"
#include "book/rebel.h"
#include "eval/cache.h"
#include "frontend/xboard.h"
#include "search/hash.h"
#include "search/timecontrol.h"

void register_standard_resets() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    register_setup_reset(clear_hash_table);
    register_setup_reset(clear_eval_cache);
    register_setup_reset(reset_book_misses);
    register_setup_reset(reset_ponder_pending);
    register_setup_reset(reset_computer_side);
}
