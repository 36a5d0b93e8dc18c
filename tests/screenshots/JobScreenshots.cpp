// Pictures of a file job under the user's control: the Symmetric page while a large file is
// encrypted (bar within the file, progress text, Cancel enabled) and its log then, and the log
// after a cancel.
// Run it under xvfb-run with the folder to write to.
#include "support/Control.h"
#include "support/Screenshot.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"
#include "workbench/Vkde1.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A 1 GiB file, written 1 MiB at a time, so the encryption is still running when the pictures are
// taken.
constexpr int kFileMebibytes = 1024;

// Prompts that never show a file dialog: every request is answered with the paths in files and the
// value 1.
class TPicturePrompts : public TQtPrompts {
public:
    QStringList files;
    std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest&) override {
        return TFileDialogAnswer{files, 1};
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Velkora Deluxe Edition"));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // /dev/shm is preferred when it exists, so the 1 GiB file is kept in memory; QTemporaryDir
    // removes the folder and the file when main returns.
    QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists()
                           ? QStringLiteral("/dev/shm/velkora-shots-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/velkora-shots-XXXXXX"));
    TPicturePrompts prompts;
    prompts.files << work.filePath(QStringLiteral("holiday-video.mkv"));
    {
        QFile big(prompts.files.back());
        // Without the input file there is nothing to picture, so the program exits with 1.
        if (!big.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray block(1 << 20, 'v');
        for (int i = 0; i < kFileMebibytes; ++i)
            big.write(block);
    }
    TVkDE window(prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Control<TLabeledEdit>(window, "SOPP").setText(QStringLiteral("secret"));
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(2); // DES: slow enough to catch mid-file
    Control<QToolButton>(window, "SYSel").click();
    Control<QToolButton>(window, "SYE").click();
    // Waits up to 60 seconds for the bar to reach 30 before taking the mid-file picture; a job
    // that never gets that far ends the program with 1.
    if (!QTest::qWaitFor([&] { return Control<QProgressBar>(window, "PBSY").value() >= 30; },
                         60000))
        return 1;
    Save(window, folder, QStringLiteral("job-in-progress"));
    Control<QComboBox>(window, "CBLP").showPopup();
    QTest::qWait(200);
    // The open log list is a separate popup window, so the whole screen is grabbed instead of the
    // main window; the 200 ms wait before it lets the popup appear.
    QApplication::primaryScreen()->grabWindow(0).save(
        folder.filePath(QStringLiteral("job-in-progress-log.png")));
    Control<QComboBox>(window, "CBLP").hidePopup();
    Control<QPushButton>(window, "SymmetricCancel").click();
    // Waits for the log's current entry to start with "Cancelled", so the next picture shows the
    // state after the cancel.
    if (!QTest::qWaitFor([&] {
            return Control<QComboBox>(window, "CBLP").currentText().startsWith("Cancelled");
        }))
        return 1;
    Save(window, folder, QStringLiteral("job-cancelled"));
    Control<QComboBox>(window, "CBLP").showPopup();
    QTest::qWait(200);
    QApplication::primaryScreen()->grabWindow(0).save(
        folder.filePath(QStringLiteral("job-cancelled-log.png")));
    Control<QComboBox>(window, "CBLP").hidePopup();
    return 0;
}
