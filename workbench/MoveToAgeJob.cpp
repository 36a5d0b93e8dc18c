#include "workbench/MoveToAgeJob.h"

#include "age/AgeMigrate.h"
#include "app/ContentKinds.h"
#include "app/FileNames.h"
#include "platform/Exceptions.h"
#include "ui/PaneText.h"

TMoveToAgeJob::TMoveToAgeJob(const TPageViews& views, const TMoveToAgeRequest& request)
    : TWorkbenchJob(views, request.legacy.priority, request.legacy.files),
      method_(velapp::CipherMethodAt(request.legacy.method)), keys_(request.legacy.passphrase),
      recipient_(std::string(request.newPassphrase.Text()), request.legacy.ageWorkFactor) {}

namespace {

// What the legacy passphrase gave, as a log line: a warning when it looks like noise.
QString ContentKindLine(const age::PlainSample& sample) {
    const velapp::ContentJudgement judged =
        velapp::JudgeDecryptedContent(sample.Bytes(), sample.Whole());
    QString line = QString::fromStdString(judged.sentence);
    if (judged.looksRandom)
        return QStringLiteral("Warning: ") + line;
    line[0] = line[0].toUpper();
    return line;
}

} // namespace

void TMoveToAgeJob::DoWork() {
    ClearLog();
    ForEachFile([this](int index, const QString& legacy, const TProgressStream::TWatcher& watch) {
        const QString output = MigratedFileName(legacy);
        AddFileStartLines(QStringLiteral("Moving file to age:"), legacy);
        const age::PlainSample sample = MoveToAge(legacy, output, watch);
        ShowFileDone(index);
        AddFileDoneLines(output);
        AddLogLine(ContentKindLine(sample));
    });
    AddLogLine(QString::fromUtf8(velapp::kOpenBeforeDeletingAdvice));
    Log(QStringLiteral("Complete!"));
    SetProgress(0);
}

QString TMoveToAgeJob::Activity() const {
    return QStringLiteral("Moving files to age");
}

// A failure is told with the file's name: the legacy formats' own errors do not name it. A
// cancel stops the reading back of the new file too, which is then discarded.
age::PlainSample TMoveToAgeJob::MoveToAge(const QString& legacy, const QString& output,
                                          const TProgressStream::TWatcher& watch) const {
    try {
        return age::MigrateFileToAge(
            LibraryFileName(legacy), LibraryFileName(output),
            [&](TStream& input, TStream& plain) {
                TProgressStream watched(input, watch);
                method_.CipherStream(watched, plain, keys_, false);
            },
            {&recipient_}, [this](int64_t, int64_t) { CheckCancelled(); });
    } catch (const std::exception& error) {
        throw Exception(legacy.toStdString() + ": " + error.what());
    }
}

QString MigratedFileName(const QString& legacy) {
    return WindowFileName(velapp::MigratedFileName(LibraryFileName(legacy)));
}
