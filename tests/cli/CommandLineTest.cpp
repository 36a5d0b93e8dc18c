/*
 * Runs the veltool program through RunVeltool and checks how it handles its command line. One test
 * feeds argument lists that must each fail as a usage error, with status 2, a message naming the
 * cause on standard error and nothing on standard output. The other asks each subcommand for
 * --help and expects status 0 and an example invocation, and expects the top-level help to
 * describe the exit status.
 */
#include "Processes.h"

#include <gtest/gtest.h>

TEST(CommandLine, UsageErrorsExitWithTwoAndSayWhy) {
    // message is searched for inside standard error rather than compared whole, so several cases
    // give only the offending option or the word "excludes".
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The "no terminal" cases expect the child to have no terminal to prompt on, so any secret not
    // given by --empty-passphrase, a file or an environment variable fails. The last two cases
    // show that an unset variable and an unopenable pass file are also usage errors. The variable
    // case relies on VELTOOL_UNSET_VARIABLE being absent from the environment.
    const Case cases[] = {
        {{}, "A subcommand is required"},
        {{"frobnicate", "x"}, "veltool: unknown command frobnicate"},
        {{"hash", "--bogus", "x"}, "--bogus"},
        {{"hash", "-a", "sha384", "x"},
         "sha384 not in {md5,sha1,lmd,elf,sha256,sha512,sha3-256,sha3-512,blake2b,xxh128}"},
        {{"hash", "-r", "--check", "x"}, "excludes --recursive"},
        {{"hash", "--quiet", "x"}, "--quiet requires --check"},
        {{"hash", "--tag", "--check", "x.md5"}, "excludes"},
        {{"hash", "-j", "0", "x"}, "--jobs"},
        {{"hash", "--write", "--check", "x.md5"}, "excludes"},
        {{"hash", "--write", "--text", "x"}, "excludes"},
        {{"hash", "--text", "one", "two"}, "--text hashes one message"},
        {{"encrypt", "x"}, "--method is required"},
        {{"decrypt", "-m", "des", "--empty-passphrase"}, "FILE is required"},
        {{"encrypt", "-m", "nope", "x"}, "unknown cipher method nope"},
        {{"encrypt", "-m", "des", "--key", "00", "x"}, "--key takes 16 hex digits for DES"},
        {{"encrypt", "-m", "aes", "--key", "0011223344556677", "x"},
         "--key takes 32 hex digits for Rijndael"},
        {{"encrypt", "-m", "des", "--key", "0011223344556677", "--pass-env", "P", "x"}, "excludes"},
        {{"encrypt", "-m", "des", "--pass-file", "a", "--pass-env", "b", "x"}, "excludes"},
        {{"decrypt", "-m", "des", "-o", "out", "--empty-passphrase", "a", "b"},
         "-o names the output of one file; 2 are given"},
        {{"encrypt", "-m", "des", "x"}, "no terminal to ask the passphrase on"},
        {{"encrypt-text", "-m", "des"}, "no terminal to ask the passphrase on"},
        {{"decrypt-text", "--empty-passphrase"}, "--method is required"},
        {{"encrypt-text", "-m", "des", "--empty-passphrase", "file"}, "file"},
        {{"rsa-encrypt", "--size", "512", "--empty-passphrase", "x"}, "--key is required"},
        {{"rsa-decrypt", "--key", "k", "--empty-passphrase", "x"}, "--size is required"},
        {{"rsa-encrypt", "--key", "k", "--size", "1000", "x"},
         "1000 not in {128,256,512,768,1024}"},
        {{"rsa-encrypt-text", "--key", "k", "--size", "512"},
         "no terminal to ask the public key passphrase on"},
        {{"rsa-decrypt", "--key", "k", "--size", "512", "--empty-passphrase", "-o", "o", "a", "b"},
         "-o names the output of one file; 2 are given"},
        {{"genkey", "--size", "512", "--public", "k", "--private", "k"},
         "the public and the private key need files of their own"},
        {{"genkey", "--size", "512", "--public", "a", "--private", "b", "--iterations", "0"},
         "--iterations"},
        {{"genkey", "--size", "512", "--public", "a", "--private", "b", "--iterations", "300"},
         "--iterations"},
        {{"genkey", "--size", "512", "--public", "a", "--private", "b",
          "--public-empty-passphrase"},
         "no terminal to ask the private key passphrase on; give it with --private-pass-file or "
         "--private-pass-env"},
        {{"genkey", "--public", "a", "--private", "b"}, "--size is required"},
        {{"keyinfo"}, "KEYFILE is required"},
        {{"keyinfo", "k"}, "no terminal to ask the key file passphrase on"},
        {{"decrypt", "-m", "des", "--pass-env", "VELTOOL_UNSET_VARIABLE", "x"},
         "the environment variable VELTOOL_UNSET_VARIABLE is not set"},
        {{"encrypt", "-m", "des", "--pass-file", "/nonexistent/pass", "x"},
         "Cannot open file /nonexistent/pass"},
    };
    for (const auto& c : cases) {
        const auto result = RunVeltool(c.arguments);
        // Every case must end with status 2, including those caught only after parsing, such as
        // the missing pass file.
        EXPECT_EQ(result.status, 2) << testing::PrintToString(c.arguments);
        EXPECT_NE(result.err.find(c.message), std::string::npos)
            << testing::PrintToString(c.arguments) << ": " << result.err;
        // A refused command prints nothing to standard output, not even a partial result.
        EXPECT_EQ(result.out, "");
    }
}

TEST(CommandLine, EveryCommandsHelpShowsAnExample) {
    // One entry per subcommand, eleven in all; the element is taken as a std::string so that it
    // can be concatenated below.
    for (const std::string command :
         {"hash", "encrypt", "decrypt", "encrypt-text", "decrypt-text", "rsa-encrypt",
          "rsa-decrypt", "rsa-encrypt-text", "rsa-decrypt-text", "genkey", "keyinfo"}) {
        const auto result = RunVeltool({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("Example"), std::string::npos) << command << result.out;
        // The trailing blank requires the help to show the command followed by arguments, for
        // example "veltool hash ".
        EXPECT_NE(result.out.find("veltool " + command + " "), std::string::npos) << command;
    }
    // --help with no subcommand gives the overview rather than a usage error.
    const auto overview = RunVeltool({"--help"});
    EXPECT_EQ(overview.status, 0);
    EXPECT_NE(overview.out.find("Exit status"), std::string::npos);
}
