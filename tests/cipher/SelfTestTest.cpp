// The start-up self-test of the library's primitives.
#include "cipher/LbSelfTest.h"
#include "support/KnownAnswers.h"

#include <stdexcept>

namespace {

const TKnownAnswer& Entry(const std::string& primitive) {
    for (const TKnownAnswer& answer : LibraryKnownAnswers())
        if (answer.primitive == primitive)
            return answer;
    throw std::out_of_range(primitive);
}

} // namespace

TEST(SelfTest, EveryLibraryPrimitiveGivesItsPublishedAnswer) {
    ExpectKnownAnswersChecked(LibraryKnownAnswers());
}

// A primitive that computes something else, or raises, is named; the others still run, and a
// narrowed check names only the chosen ones.
TEST(SelfTest, ABrokenOrFailingPrimitiveIsNamed) {
    std::vector<TKnownAnswer> table(LibraryKnownAnswers().begin(), LibraryKnownAnswers().end());
    for (TKnownAnswer& answer : table) {
        if (answer.primitive == std::string("AES-128 encryption"))
            answer.compute = Entry("AES-128 decryption").compute;
        if (answer.primitive == std::string("SHA-256"))
            answer.compute = [](const TKnownAnswerBytes&) -> TKnownAnswerBytes {
                throw std::runtime_error("no digest");
            };
    }
    EXPECT_EQ(FailedPrimitives(table), (std::vector<std::string>{"AES-128 encryption", "SHA-256"}));
    EXPECT_EQ(FailedPrimitivesOf(table, std::vector<std::string>{"SHA-256", "MD5"}),
              std::vector<std::string>{"SHA-256"});
    EXPECT_EQ(FailedPrimitivesOf(table, std::vector<std::string>{"XXH128"}),
              std::vector<std::string>{});
}
