/*
 * Runs the loop shared by the file encryption and decryption jobs. For each file it checks the
 * input, names the output through the subclass, logs the start, runs the subclass's routine from
 * source to target, then marks the file done and logs its output.
 */
#include "workbench/FileJob.h"

#include "app/FileNames.h"
#include "cipher/LbBlockStream.h"
#include "ui/PaneText.h"

void TFileJob::DoWork() {
    ClearLog();
    ForEachFile([this](int index, const QString& input, const TProgressStream::TWatcher& watch) {
        CheckInput(input);
        const QString output = OutputName(input);
        AddFileStartLines(encrypt_ ? QStringLiteral("Encrypting file:")
                                   : QStringLiteral("Decrypting file:"),
                          input);
        CipherFile(LibraryFileName(input), LibraryFileName(output),
                   [&](TStream& source, TStream& target) {
                       // Wrapping the source lets the progress bar follow the bytes as they are
                       // read.
                       TProgressStream watched(source, watch);
                       Process(watched, target);
                   });
        ShowFileDone(index);
        AddFileDoneLines(output);
    });
    // The closing line is written only after every file has gone through, and the bar is then
    // reset to 0.
    Log(ClosingLine());
    SetProgress(0);
}

void TFileJob::CheckInput(const QString&) const {}

QString DecryptedFileName(const QString& source) {
    // The name is changed to the library's form to strip the extension, then changed back for
    // display.
    return WindowFileName(velapp::DecryptedFileName(LibraryFileName(source)));
}

QString TFileJob::Activity() const {
    return encrypt_ ? QStringLiteral("Encrypting files") : QStringLiteral("Decrypting files");
}
