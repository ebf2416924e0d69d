#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options.h"
#include "frontend/uci_options.h"
#include "frontend/uci_session.h"
#include "frontend/xboard.h"
#include "test_start.h"

namespace {

// A value set through either protocol leaves the same setting: the rows both list, each set
// by xboard's "option" and by UCI's "setoption" to the same value.
TEST(EngineOptions, AValueMeansTheSameInBothProtocols) {
    ASSERT_TRUE(start_test_engine());
    struct Case {
        const char* name;
        const char* xboard_value;
        const char* uci_value;
        int number;        // spin and check rows
        const char* text;  // text rows
    };
    const Case cases[] = {
        {"Hash", "7", "7", 7, nullptr},
        {"OwnBook", "0", "false", 0, nullptr},
        {"Best Book Move", "1", "true", 1, nullptr},
        {"Bitbase Men", "9", "9", 5, nullptr},
        {"Bitbase Cache MB", "8", "8", 8, nullptr},
        {"Bitbase Cache MB", "-3", "-3", 1, nullptr},
        {"Bitbase Load Type", "2", "2", 2, nullptr},
        {"MultiPV", "3", "3", 3, nullptr},
        {"Book File", "gone.bin", "gone.bin", 0, "gone.bin"},
        {"Bitbase Path", "", "<empty>", 0, ""},
    };
    // Each row's value as the test found it, set back at the end: later tests in this process
    // search with these settings (MultiPV above all).
    std::vector<std::string> restore;
    for (const Case& c : cases) {
        const EngineOption* o = find_option(c.name, OPTION_BOTH);
        ASSERT_NE(o, nullptr) << c.name;
        restore.push_back(std::string("option ") + c.name + "=" +
                          (c.text ? option_text(*o) : std::to_string(option_number(*o))));
    }
    for (const Case& c : cases) {
        const EngineOption* o = find_option(c.name, OPTION_BOTH);
        ASSERT_NE(o, nullptr) << c.name;
        ASSERT_EQ(o->protocols, OPTION_BOTH) << c.name;
        for (int protocol : {OPTION_XBOARD, OPTION_UCI}) {
            // Another value first, so that each protocol's setting is seen to take effect.
            ::testing::internal::CaptureStdout();
            if (c.text) xboard_execute((std::string("option ") + c.name + "=other").c_str());
            else xboard_execute((std::string("option ") + c.name + "=" + (c.number == 1 ? "0" : "1")).c_str());
            if (protocol == OPTION_XBOARD)
                xboard_execute((std::string("option ") + c.name + "=" + c.xboard_value).c_str());
            else
                uci::cmd_setoption(uci::split(std::string("setoption name ") + c.name + " value " + c.uci_value));
            ::testing::internal::GetCapturedStdout();
            if (c.text) EXPECT_EQ(option_text(*o), c.text) << c.name << " protocol " << protocol;
            else EXPECT_EQ(option_number(*o), c.number) << c.name << " " << c.xboard_value << " protocol " << protocol;
        }
    }
    ::testing::internal::CaptureStdout();
    for (auto it = restore.rbegin(); it != restore.rend(); ++it) xboard_execute(it->c_str());
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(start_test_engine());
}

}  // namespace
