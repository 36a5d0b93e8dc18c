#include "cli/FileLoop.h"

#include "cli/StopSignals.h"

#include <exception>

namespace velcli {

void ReportFailure(Console& console, const std::string& fileName, const std::string& message) {
    console.err << "veltool: " << fileName << ": " << message << std::endl;
}

void CheckFilesAndOutput(const std::vector<std::string>& files, const std::string& output) {
    if (files.empty())
        throw UsageError("no file given");
    if (!output.empty() && files.size() != 1)
        throw UsageError("-o names the output of one file; " + std::to_string(files.size()) +
                         " are given");
}

ExitStatus ForEachFile(Console& console, ProgressBar& bar, const std::vector<std::string>& files,
                       const std::function<bool(const std::string&)>& work) {
    const StopSignals stopSignals;
    ExitStatus status = kSuccess;
    for (std::size_t i = 0; i < files.size(); ++i) {
        StopIfSignalled();
        bar.StartFile(i, files.size(), files[i]);
        try {
            if (!work(files[i]))
                status = kFileFailed;
        } catch (const std::exception& error) {
            bar.Clear();
            ReportFailure(console, files[i], error.what());
            status = kFileFailed;
        }
    }
    bar.Clear();
    return status;
}

} // namespace velcli
