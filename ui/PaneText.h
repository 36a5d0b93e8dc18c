#pragma once

#include <QString>

#include <string>

class QPlainTextEdit;
class TFileDialog;

// A pane's text and the library's text strings meet here: a pane's lines joined with CR LF,
// as UTF-8 bytes, and back.
std::string TextToBytes(const QString& paneText);
QString BytesToText(const std::string& bytes);

// The whole text of a pane as one text string, and replacing a pane's lines with one. Bytes
// that are not UTF-8 are shown as best they can be (SetPaneBytes returns false) and kept: while
// the pane shows them unchanged, its text string is those bytes exactly. The lines are joined
// with CR LF, or with LF alone for age text, which is Linux text.
enum class TLineBreaks { Pane, Linux };
std::string PaneBytes(const QPlainTextEdit& pane, TLineBreaks lineBreaks = TLineBreaks::Pane);
bool SetPaneBytes(QPlainTextEdit& pane, const std::string& bytes);

// Whether a text string is valid UTF-8 (safe on any thread).
bool IsUtf8(const std::string& bytes);

// A file name as the library takes it, and back.
std::string LibraryFileName(const QString& fileName);
QString WindowFileName(const std::string& libraryName);

// Replaces the pane's lines with the file's text; the pane keeps its text when the file cannot
// be read ("Cannot open file %s"), or is refused: over 64 MiB, or not UTF-8 text.
void LoadPaneFromFile(QPlainTextEdit& pane, const QString& fileName);
// Writes the pane's text exactly as held, without a line break added. An existing file is
// replaced only when everything was written.
void SavePaneToFile(const QPlainTextEdit& pane, const QString& fileName);
// The same for a text string of the caller's.
void SaveBytesToFile(const std::string& bytes, const QString& fileName);

// Shows an open dialog; when a file was chosen, replaces the pane's lines with its text. True
// when a file was chosen and loaded.
bool LoadPaneWith(TFileDialog& dialog, QPlainTextEdit& pane);
// Shows a save dialog; when a name was chosen, writes the pane's text to it exactly as held and
// clears the dialog's file name, so the next save starts with an empty name.
void SavePaneWith(TFileDialog& dialog, const QPlainTextEdit& pane);
