#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What a file job would write, looked at before it starts.
struct TOutputCheck {
    // Outputs that two selected files would both write, or that would replace another selected
    // file, each with the files concerned.
    QStringList clashes;
    // Outputs that already exist.
    QStringList existing;
};

// The outputs of `inputs`, named by `outputName`. An output that is its own input is left to
// the job, which refuses to write over the file it reads.
TOutputCheck CheckOutputs(const QStringList& inputs,
                          const std::function<QString(const QString&)>& outputName);

// The warning that refuses clashing outputs, and the question before replacing existing ones.
QString OutputClashWarning(const QStringList& clashes);
QString ReplaceOutputsQuestion(const QStringList& existing);
