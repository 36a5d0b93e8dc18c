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

std::optional<std::string> StartupSelfTestRefusal() {
    std::vector<std::string> failed = FailedPrimitives(LibraryKnownAnswers());
    for (std::string& name : FailedPrimitives(age::AgeKnownAnswers()))
        failed.push_back(std::move(name));
    return SelfTestRefusal(failed);
}

} // namespace velapp
