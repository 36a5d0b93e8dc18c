// The Signatures page in the window: its tab after Hash and its commands in the Options menu.
#include "workbench/Vkde1.h"

#include "sign/SignerKey.h"
#include "ui/Controls.h"
#include "ui/PaneText.h"
#include "workbench/SignaturesPage.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

void TVkDE::BuildSignaturesPage() {
    SignaturesPage = new TSignaturesPage(this, *this, prompts_);
    PCMain->addTab(SignaturesPage, QStringLiteral("Signatures"));
    Bind(SignaturesPage->AboutButton(), &TVkDE::About1Click);
    Bind(SignaturesPage->ExitButton(), &TVkDE::Exit1Click);
    const std::pair<const char*, const char*> items[] = {
        {"VerifySignatureItem", "Verify signature..."},
        {"VerifyDownloadItem", "Verify download..."},
        {"SignFilesItem", "Sign files..."},
        {"NewSigningKeyItem", "New signing key..."},
    };
    const int keys[] = {Qt::Key_I, Qt::Key_W, Qt::Key_N, Qt::Key_K};
    const std::function<void()> commands[] = {
        [this] { SignaturesPage->VerifySignature(); },
        [this] { SignaturesPage->VerifyDownload(); },
        [this] { SignaturesPage->SignFiles(); },
        [this] { SignaturesPage->NewSigningKey(); },
    };
    for (std::size_t i = 0; i < std::size(items); ++i) {
        QAction* item =
            AddMenuItem(Options, items[i].first, QLatin1String(items[i].second), keys[i]);
        connect(item, &QAction::triggered, this, [this, command = commands[i]] {
            PCMain->setCurrentWidget(SignaturesPage);
            command();
        });
    }
}

// A file is verified with the signature beside it; a signature, chosen in the file manager
// as often as the file it signs, checks that file.
void TVkDE::VerifySignaturesOf(const QStringList& files) {
    PCMain->setCurrentWidget(SignaturesPage);
    for (const QString& file : files) {
        const std::string signedFile = velsign::SignedFileBeside(LibraryFileName(file));
        if (signedFile.empty())
            SignaturesPage->SetSignedFile(file);
        else
            SignaturesPage->SetSignedFile(QFile::decodeName(signedFile.c_str()), file);
        SignaturesPage->VerifySignature();
    }
}
