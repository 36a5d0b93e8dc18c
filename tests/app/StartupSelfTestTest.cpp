// The self-test every program runs before it starts.
#include "app/StartupSelfTest.h"

#include "app/DigestFiles.h"
#include "cipher/LbSelfTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(StartupSelfTest, PassesHereAndNamesEveryFailedPrimitiveOtherwise) {
    EXPECT_EQ(velapp::StartupSelfTestRefusal(), std::nullopt);
    EXPECT_EQ(velapp::SelfTestRefusal({}), std::nullopt);
    EXPECT_EQ(velapp::SelfTestRefusal({"AES-128 encryption", "X25519"}),
              "The start-up self-test failed for: AES-128 encryption, X25519. Encryption cannot "
              "be trusted, so the program does not start.");
}

// A hash command checks only its digest's known answer, found under the digest's caption: a
// digest without one would go unchecked.
TEST(StartupSelfTest, EveryDigestHasAKnownAnswerUnderItsCaption) {
    for (const velapp::HashAlgorithm algorithm : velapp::AllHashAlgorithms()) {
        const std::string caption = velapp::HashAlgorithmCaption(algorithm);
        EXPECT_TRUE(std::ranges::any_of(LibraryKnownAnswers(), [&](const TKnownAnswer& answer) {
            return answer.primitive == caption;
        })) << caption;
        EXPECT_EQ(velapp::StartupSelfTestRefusal(std::vector<std::string>{caption}), std::nullopt);
    }
}
