/*
 * Answers "uci" with the engine's name and its option list, and carries out "setoption" by looking
 * the name up in the shared option table, reading the value and setting it. Loads are kept apart
 * from setting: they are marked due at the start and done when apply_pending_loads is called, with
 * messages going out as info strings through say.
 */
#include "frontend/uci_options.h"

#include <cstdio>

#include "frontend/options.h"
#include "frontend/startup.h"

namespace uci {

namespace {

// UCI has no empty value: an empty text is written, and read, as "<empty>".
constexpr const char* EMPTY_TEXT = "<empty>";

void say(const std::string& text) { info_string(text.c_str(), ""); }

std::string shown_text(const EngineOption& o) {
    const std::string text = option_text(o);
    return text.empty() ? EMPTY_TEXT : text;
}

void list_option(const EngineOption& o) {
    // Only spin and check options have their number read; the other kinds never print it.
    const int number = o.kind == OPTION_SPIN || o.kind == OPTION_CHECK ? option_number(o) : 0;
    switch (o.kind) {
    case OPTION_SPIN:
        std::printf("option name %s type spin default %d min %d max %d\n", o.name, number, o.min, o.max);
        break;
    case OPTION_CHECK:
        std::printf("option name %s type check default %s\n", o.name, number ? "true" : "false");
        break;
    case OPTION_BUTTON:
        std::printf("option name %s type button\n", o.name);
        break;
    case OPTION_COMBO: {
        std::string vars;
        const std::string choices = o.choices;
        for (std::size_t start = 0;;) {
            // The separator is five characters long, hence the step of 5. "A /// B" is cut at 1,
            // giving " var A", then resumes at 6, where no separator is found and the rest gives "
            // var B".
            const std::size_t end = choices.find(" /// ", start);
            vars += " var " + choices.substr(start, end == std::string::npos ? end : end - start);
            if (end == std::string::npos) break;
            start = end + 5;
        }
        std::printf("option name %s type combo default %s%s\n", o.name, shown_text(o).c_str(), vars.c_str());
        break;
    }
    default:
        std::printf("option name %s type string default %s\n", o.name, shown_text(o).c_str());
        break;
    }
}

}  // namespace

void start_options() { mark_loads_due(); }

void cmd_uci() {
    std::printf("id name %s\n", engine_name);
    std::printf("id author the Brenvik developers\n");
    // protocols is a bit mask, so an option can belong to several protocols; those without the UCI
    // bit are not listed.
    for (int i = 0; i < engine_option_count; ++i)
        if (engine_options[i].protocols & OPTION_UCI) list_option(engine_options[i]);
    std::printf("uciok\n");
}

// "setoption name <id> [value <x>]": the name runs up to the word "value".
void cmd_setoption(const Words& w) {
    // Without the word "value" this stays at the end of the line, and the name takes all the
    // remaining words. In "setoption name Some Option value 64" it becomes 4: the name is words 2
    // and 3, the value starts at word 5.
    std::size_t value_at = w.size();
    for (std::size_t i = 2; i < w.size(); ++i)
        if (lower(w[i]) == "value") {
            value_at = i;
            break;
        }
    if (w.size() < 3 || lower(w[1]) != "name") {
        info_string("setoption needs a name", "");
        return;
    }
    const std::string name = join(w, 2, value_at);
    const std::string value = join(w, value_at + 1, w.size());
    const EngineOption* o = find_option(name, OPTION_UCI, true);
    if (!o) {
        info_string("unknown option: ", name);
        return;
    }
    int number = 0;
    // Each rejected value returns here, before set_option, which is what keeps the option
    // unchanged.
    switch (read_option_value(*o, OPTION_UCI, value, &number)) {
    case VALUE_NOT_A_NUMBER:
        info_string("not a number, option unchanged: ", name + " " + value);
        return;
    case VALUE_NOT_A_CHECK:
        info_string("not true or false, option unchanged: ", name + " " + value);
        return;
    case VALUE_NOT_A_CHOICE:
        info_string("not one of its values, option unchanged: ", name + " " + value);
        return;
    case VALUE_READ:
        break;
    }
    // The reverse of shown_text: the placeholder a GUI sends back is stored as an empty text.
    set_option(*o, number, value == EMPTY_TEXT ? std::string() : value, say);
}

void apply_pending_loads() { apply_due_loads(say); }

}  // namespace uci
