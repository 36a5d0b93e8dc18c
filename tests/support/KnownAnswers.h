#pragma once

#include "cipher/LbSelfTest.h"

#include <gtest/gtest.h>

// Every answer of the table agrees with its primitive, and each one, given a wrong expected
// value in turn, is then the one failure named: no entry goes unchecked.
inline void ExpectKnownAnswersChecked(std::span<const TKnownAnswer> answers) {
    EXPECT_EQ(FailedPrimitives(answers), std::vector<std::string>{});
    for (std::size_t i = 0; i < answers.size(); ++i) {
        std::vector<TKnownAnswer> table(answers.begin(), answers.end());
        std::string wrong = table[i].expected;
        wrong.back() = wrong.back() == '0' ? '1' : '0';
        table[i].expected = wrong.c_str();
        EXPECT_EQ(FailedPrimitives(table), std::vector<std::string>{answers[i].primitive});
    }
}
