/*
 * Checks both line-break conversions on hand-picked strings: WithPaneLineBreaks turns each lone
 * CR, lone LF or CRLF into CRLF, and WithLinuxLineBreaks turns each into one LF.
 */
#include "app/PaneLineBreaks.h"

#include <gtest/gtest.h>

using namespace velapp;

TEST(PaneLineBreaks, EveryLineBreakBecomesCarriageReturnLineFeed) {
    struct Case {
        std::string text, pane;
    };
    // The last case gives explicit lengths, so the embedded NUL stays inside the strings instead
    // of ending the literal.
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\nb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"a\n\r\nb\r", "a\r\n\r\nb\r\n"},
        {std::string("z\0\n", 3), std::string("z\0\r\n", 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithPaneLineBreaks(c.text), c.pane) << testing::PrintToString(c.text);
}

TEST(PaneLineBreaks, AgeTextTakesLineFeedsAlone) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb\n", "a\nb\n"}, {"\r\n\r\n", "\n\n"}, {"a", "a"}};
    for (const auto& [text, lineFeeds] : cases)
        EXPECT_EQ(WithLinuxLineBreaks(text), lineFeeds) << testing::PrintToString(text);
}
