/*
 * Checks that a file can be read by opening it, letting the stream raise its error on failure.
 */
#include "ui/ReadableFile.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "ui/PaneText.h"

#include <QFileInfo>

void CheckReadable(const QString& fileName) {
    if (QFileInfo(fileName).isDir())
        throw EFOpenError(LibraryFileName(fileName));
    TFileStream file(LibraryFileName(fileName), fmOpenRead | fmShareDenyWrite);
}
