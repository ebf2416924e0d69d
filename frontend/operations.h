// The engine's operations as every front end (xboard, UCI, the console) asks for them: each is
// done here once, and the protocols only turn text into these calls and their answers into text.
#pragma once

// Sets the variant of the position ("normal", "fischerandom", "nocastle" ...) for the next set-up.
void set_variant(const char* name);

// Both tables back to zero bytes, as every set-up leaves them; fast at every size, since pages
// never written are left to the system.
void clear_tables();
