#include "Processes.h"

#include <gtest/gtest.h>

TEST(CommandLine, UsageErrorsExitWithTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{}, "A subcommand is required"},
        {{"frobnicate", "x"}, "veltool: unknown command frobnicate"},
        {{"hash", "--bogus", "x"}, "--bogus"},
        {{"hash", "-a", "sha256", "x"}, "sha256 not in {md5,sha1,lmd,elf}"},
        {{"hash"}, "veltool: no file given"},
        {{"hash", "--check"}, "veltool: no digest file given"},
        {{"hash", "--write", "--check", "x.md5"}, "excludes"},
        {{"hash", "--write", "--text", "x"}, "excludes"},
        {{"hash", "--check", "-a", "sha1", "x.sha1"}, "excludes"},
        {{"hash", "--text", "one", "two"}, "--text hashes one message"},
    };
    for (const auto& c : cases) {
        const auto result = RunVeltool(c.arguments);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(c.arguments);
        EXPECT_NE(result.err.find(c.message), std::string::npos)
            << testing::PrintToString(c.arguments) << ": " << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CommandLine, EveryCommandsHelpShowsAnExample) {
    for (const std::string command : {"hash"}) {
        const auto result = RunVeltool({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("Example"), std::string::npos) << command << result.out;
        EXPECT_NE(result.out.find("veltool " + command + " "), std::string::npos) << command;
    }
    const auto overview = RunVeltool({"--help"});
    EXPECT_EQ(overview.status, 0);
    EXPECT_NE(overview.out.find("Exit status"), std::string::npos);
}
