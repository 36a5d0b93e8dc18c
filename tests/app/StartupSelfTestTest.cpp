// The self-test every program runs before it starts.
#include "app/StartupSelfTest.h"

#include <gtest/gtest.h>

TEST(StartupSelfTest, PassesHereAndNamesEveryFailedPrimitiveOtherwise) {
    EXPECT_EQ(velapp::StartupSelfTestRefusal(), std::nullopt);
    EXPECT_EQ(velapp::SelfTestRefusal({}), std::nullopt);
    EXPECT_EQ(velapp::SelfTestRefusal({"AES-128 encryption", "X25519"}),
              "The start-up self-test failed for: AES-128 encryption, X25519. Encryption cannot "
              "be trusted, so the program does not start.");
}
