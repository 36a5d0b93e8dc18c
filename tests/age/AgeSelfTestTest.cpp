// The start-up self-test of the age module's primitives.
#include "age/AgeSelfTest.h"
#include "support/KnownAnswers.h"

TEST(AgeSelfTest, EveryAgePrimitiveGivesItsPublishedAnswer) {
    ExpectKnownAnswersChecked(age::AgeKnownAnswers());
}
