#pragma once

#include <string>
#include <string_view>

namespace velapp {

// What the first bytes of a decrypted file suggest. The legacy formats carry no check value, so
// a wrong passphrase can decrypt "successfully" to noise: the kind of the content is the only
// sign left.
struct ContentJudgement {
    bool looksRandom;
    // "decrypted content looks like a PDF document", or for random bytes a warning that the
    // passphrase or method may be wrong.
    std::string sentence;
};

// `sample` is the content's beginning (a few KiB tell enough); `whole` says whether it is all of
// it, so that a character cut at the sample's end is not taken for broken text.
ContentJudgement JudgeDecryptedContent(std::string_view sample, bool whole);

// Told once after legacy files are moved to age.
inline constexpr char kOpenBeforeDeletingAdvice[] =
    "Before you delete a legacy file, open its new age file and look at the content: the "
    "legacy formats cannot confirm a passphrase, so a wrong one can go unnoticed.";

} // namespace velapp
