// Saves pictures of the key manager at start, after generating a key pair, with a load failure
// in its status bar, and of its confirmation and about boxes, to look at them as a person
// would. Run it under xvfb-run with the folder to write to.
#include "keymanager/Vkdeekg1.h"
#include "support/Control.h"
#include "support/Screenshot.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/Prompts.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Real message boxes; file dialogs answered with the file prepared for the pictures.
class TPicturePrompts : public TQtPrompts {
public:
    QString file;
    std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialogRequest&) override {
        return TFileDialogAnswer{{file}, 3};
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Velkora RSA key manager"));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QTemporaryDir work;
    TPicturePrompts prompts;
    TRSAKM window(prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Save(window, folder, QStringLiteral("keymanager-start"));

    Control<QComboBox>(window, "cbxKeySize").setCurrentIndex(4);
    Control<QToolButton>(window, "KG").click();
    if (!QTest::qWaitFor([&] { return !Control<TLabeledEdit>(window, "PM").text().isEmpty(); },
                         30000))
        return 1;
    Control<TLabeledEdit>(window, "PP").setText(QStringLiteral("public secret"));
    Control<TLabeledEdit>(window, "PrP").setText(QStringLiteral("private secret"));
    Save(window, folder, QStringLiteral("keymanager-generated"));

    prompts.file = work.filePath(QStringLiteral("damaged.rp5"));
    QFile damaged(prompts.file);
    if (damaged.open(QIODevice::WriteOnly))
        damaged.write(QByteArray("not a key file"));
    damaged.close();
    Control<QToolButton>(window, "LPK").click();
    Save(window, folder, QStringLiteral("keymanager-load-failed"));

    Control<TLabeledEdit>(window, "PP").clear();
    SaveModal(folder, QStringLiteral("keymanager-confirm"),
              [&] { Control<QToolButton>(window, "SPK").click(); });
    SaveModal(folder, QStringLiteral("keymanager-about"),
              [&] { Control<QToolButton>(window, "I").click(); });
    return 0;
}
