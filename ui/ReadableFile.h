#pragma once

#include <QString>

// Raises the library's "Cannot open file %s" unless the file can be opened for reading; a
// folder is no file to open.
void CheckReadable(const QString& fileName);
