/*
 * Runs the library's and age's known-answer tests and turns any failures into the message that
 * stops a program from starting. An empty failure list gives no message.
 */
#include "app/StartupSelfTest.h"

#include "age/AgeSelfTest.h"
#include "cipher/LbSelfTest.h"

namespace velapp {

std::optional<std::string> SelfTestRefusal(const std::vector<std::string>& failed) {
    if (failed.empty())
        return std::nullopt;
    std::string names;
    for (const std::string& name : failed)
        names += (names.empty() ? "" : ", ") + name;
    return "The start-up self-test failed for: " + names +
           ". Encryption cannot be trusted, so the program does not start.";
}

namespace {

// The library's answers and age's, failures named in that order.
template <typename FailedAmong> std::optional<std::string> RefusalOf(FailedAmong failedAmong) {
    // The library's failures come first and age's are appended, so the message names them in that
    // order.
    std::vector<std::string> failed = failedAmong(LibraryKnownAnswers());
    for (std::string& name : failedAmong(age::AgeKnownAnswers()))
        failed.push_back(std::move(name));
    return SelfTestRefusal(failed);
}

} // namespace

std::optional<std::string> StartupSelfTestRefusal() {
    // Both overloads share RefusalOf and differ only in the lambda that picks failures from each
    // answer set.
    return RefusalOf(
        [](std::span<const TKnownAnswer> answers) { return FailedPrimitives(answers); });
}

std::optional<std::string> StartupSelfTestRefusal(std::span<const std::string> primitives) {
    return RefusalOf([primitives](std::span<const TKnownAnswer> answers) {
        return FailedPrimitivesOf(answers, primitives);
    });
}

} // namespace velapp
