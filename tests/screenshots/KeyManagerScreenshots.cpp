// Saves pictures of the key manager at start, after generating a key pair, with a load failure
// in its status bar, and of its confirmation and about boxes, to look at them as a person
// would, and its age page with identities and an address book. Run it under xvfb-run with the
// folder to write to.
#include "app/AgeKeyStore.h"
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
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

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
    qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("data")).toLocal8Bit());
    {
        velapp::AgeKeyStore store(velapp::DefaultAgeKeyFolder());
        store.CreateIdentity("Laptop", "a passphrase for the pictures");
        store.CreateIdentity("Backup key", "");
        store.AddContact("Alice", age::X25519Identity::Generate().ToRecipient().Encode());
        store.ImportContacts("bob",
                             age::X25519Identity::Generate().ToRecipient().Encode() + "\n" +
                                 age::X25519Identity::Generate().ToRecipient().Encode() + "\n",
                             "bob.keys");
    }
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

    Control<QTabWidget>(window, "KeyPages").setCurrentIndex(1);
    auto& identities = Control<QTreeWidget>(window, "AgeIdentityList");
    identities.setCurrentItem(identities.topLevelItem(0));
    Control<QPushButton>(window, "CopyAgeRecipient").click();
    Save(window, folder, QStringLiteral("keymanager-age-keys"));
    return 0;
}
