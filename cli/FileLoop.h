#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/Progress.h"
#include "platform/Streams.h"

#include <functional>
#include <string>
#include <vector>

namespace velcli {

// One line on standard error for a failed file: the program, the file and the message.
void ReportFailure(Console& console, const std::string& fileName, const std::string& message);

// Raises UsageError unless there are files, only one when an output name is given, and standard
// input (-) at most once.
void CheckFilesAndOutput(const std::vector<std::string>& files, const std::string& output);

// Why an existing output is left alone, as gzip says it.
inline constexpr char kNotOverwritten[] = "already exists; not overwritten (--force replaces it)";

// False when `output` exists and may not be replaced: no --force. An output that is its input
// is left to the routine, which refuses it with its own message.
bool MayWriteOutput(const std::string& output, bool force, const std::string& input = {});

// Raises an error naming `output` when it may not be written; standard output always may.
void RefuseExistingOutput(const std::string& input, const std::string& output, bool force);

// Clears the bar and prints the name of a finished output, unless it went to standard output.
void ReportOutput(Console& console, ProgressBar& bar, const std::string& output);

// How an output takes its name: without --force it never replaces a file, not even one made
// while the work ran (by another veltool on the same output). ForEachFile reports that as an
// existing output.
inline TSafeFileStream::TReplace OutputReplace(bool force) {
    return force ? TSafeFileStream::kReplaceExisting : TSafeFileStream::kKeepExisting;
}

// Runs the work on every file in turn with the progress bar on the current file. A file whose
// work raises, or returns false, makes the result kFileFailed; a raised error is reported on its
// own line and the next file is processed all the same.
ExitStatus ForEachFile(Console& console, ProgressBar& bar, const std::vector<std::string>& files,
                       const std::function<bool(const std::string&)>& work);

} // namespace velcli
