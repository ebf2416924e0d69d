// The engine's options, one row each: the ini file reads them, xboard's "feature option=" and
// UCI's "option name" lines list them, "option" and "setoption" set them. A value means the
// same whichever of the three gives it; only the notation of a check (1/0, true/false, on/off)
// and of an empty text is the protocol's. Adding an option is adding a row.
#pragma once

#include <string>

enum OptionKind { OPTION_SPIN, OPTION_CHECK, OPTION_TEXT, OPTION_FILE, OPTION_PATH, OPTION_COMBO, OPTION_BUTTON };

// The front ends that list an option.
constexpr unsigned OPTION_XBOARD = 1;
constexpr unsigned OPTION_UCI = 2;
constexpr unsigned OPTION_BOTH = OPTION_XBOARD | OPTION_UCI;

// When a value set by a protocol takes effect: at once, or by loading the books or the bitbase
// library again before the next command that is not an option (a GUI sends its options in a
// row: they load once, together).
enum OptionEffect { EFFECT_AT_ONCE, EFFECT_RELOAD_BOOKS, EFFECT_RELOAD_BITBASES };

// How a protocol says a message ("telluser ...", "info string ...").
using OptionSay = void (*)(const std::string& text);

struct EngineOption {
    const char* name;     // as the protocols name it; nullptr for a setting of the ini alone
    const char* ini_key;  // nullptr: not in the ini
    OptionKind kind;
    unsigned protocols;   // OPTION_XBOARD, OPTION_UCI or both; 0 for the ini alone
    int min;              // spin: the range a number is clamped into; check: 0 and 1
    int max;
    int ini_min;          // the ini's lower bound: below min where the ini may switch a part off
    const char* choices;  // combo: the values, " /// " between them
    // The setting it writes: a number (spin, check) or a text (text kinds; a check's "on"/"off").
    // The ini reads and writes `number` when there is one, else get and put.
    int* number;
    char* text;
    // A number held in another form (the table sizes) or kept elsewhere while a protocol runs (the
    // threads searching): the protocols read it through get, and write it through put.
    int (*get)();
    void (*put)(int value);
    // What a protocol's value does at once (resizing, clearing): it takes the place of writing
    // the number. nullptr: nothing.
    void (*act)(int value, OptionSay say);
    OptionEffect effect;
    const char* ini_report;  // printf format of the ini's report line (%s or %d)
};

// Every row, in the order the protocols list them.
extern const EngineOption engine_options[];
extern const int engine_option_count;

// The row a protocol names (exact name; UCI passes fold_case), else nullptr.
const EngineOption* find_option(const std::string& name, unsigned protocol, bool fold_case = false);
// The row of an ini key, else nullptr.
const EngineOption* find_ini_option(const char* key);

// The current value of a spin or check row.
int option_number(const EngineOption& o);
// The current text of a text, file, path or combo row.
std::string option_text(const EngineOption& o);

// What reading a protocol's value text met.
enum OptionValueRead { VALUE_READ, VALUE_NOT_A_NUMBER, VALUE_NOT_A_CHECK, VALUE_NOT_A_CHOICE };

// Reads a value text for a row: a spin's whole number clamped into its range; a check's word
// ("1"/"0" and any whole number for xboard, clamped; "true"/"false" in any case for UCI); a combo
// one of its choices. Texts are taken as they are.
OptionValueRead read_option_value(const EngineOption& o, unsigned protocol, const std::string& text, int* number);

// Sets a row from a protocol: writes the setting, does what it does at once and marks the loads
// it makes due.
void set_option(const EngineOption& o, int number, const std::string& text, OptionSay say);

// Marks the books and the bitbase library to be loaded (as a protocol starts).
void mark_loads_due();
// Loads the books and the bitbase library again when an option made that due.
void apply_due_loads(OptionSay say);

// The UCI Ponder option (xboard's "hard" and "easy" are commands).
extern int ponder_option;
