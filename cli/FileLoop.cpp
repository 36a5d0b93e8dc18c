/*
 * Holds the steps the file commands share: checking the file arguments, deciding whether an output
 * may be written, and running work on each file so that failures are reported and the loop carries
 * on. ForEachFile drives the progress bar. Each reporting step clears the bar first, so its line
 * does not mix with messages on the terminal.
 */
#include "cli/FileLoop.h"

#include "cli/StandardStreams.h"
#include "cli/StopSignals.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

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
    // Standard input is consumed by the first reader, so a second "-" would have nothing to read.
    if (std::count(files.begin(), files.end(), kStandardStream) > 1)
        throw UsageError("standard input (-) can be read only once");
}

bool MayWriteOutput(const std::string& output, bool force, const std::string& input) {
    // The error code keeps exists and equivalent from throwing. An output whose state cannot be
    // read counts as absent, and a failed equivalence check counts as different files.
    std::error_code ignored;
    return force || !std::filesystem::exists(output, ignored) ||
           (!input.empty() && std::filesystem::equivalent(input, output, ignored));
}

void RefuseExistingOutput(const std::string& input, const std::string& output, bool force) {
    if (output != kStandardStream && !MayWriteOutput(output, force, input))
        throw std::runtime_error(output + " " + kNotOverwritten);
}

void ReportOutput(Console& console, ProgressBar& bar, const std::string& output) {
    bar.Clear();
    if (output != kStandardStream)
        console.out << output << std::endl;
}

ExitStatus ForEachFile(Console& console, ProgressBar& bar, const std::vector<std::string>& files,
                       const std::function<bool(const std::string&)>& work) {
    // Lives for the whole loop, and StopIfSignalled is consulted before each file, so a stop takes
    // effect between files.
    const StopSignals stopSignals;
    ExitStatus status = kSuccess;
    for (std::size_t i = 0; i < files.size(); ++i) {
        StopIfSignalled();
        bar.StartFile(i, files.size(), files[i]);
        try {
            if (!work(files[i]))
                status = kFileFailed;
        } catch (const EFileExists& exists) {
            bar.Clear();
            ReportFailure(console, files[i], exists.FileName() + " " + kNotOverwritten);
            status = kFileFailed;
        } catch (const std::exception& error) {
            bar.Clear();
            ReportFailure(console, files[i], error.what());
            status = kFileFailed;
        }
    }
    // Clears whatever the last file left on the bar before the caller prints anything more.
    bar.Clear();
    return status;
}

} // namespace velcli
