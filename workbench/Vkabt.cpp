/*
 * Builds the about box: a top group with the program picture and name, a read-only support text
 * and the Ok button, over a group listing the module versions. Open creates a fresh dialog and
 * runs it modally. The dialog deletes itself on close, so no pointer to it is kept after Open
 * returns.
 */
#include "workbench/Vkabt.h"

#include "ui/Controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSize = 41;

// Makes a read-only memo without scroll bars or focus, holding the given lines one per row.
QPlainTextEdit* FixedText(QGroupBox* box, const char* name, const QStringList& lines) {
    QPlainTextEdit* memo = AddMemo(box, name, TScrollBars::None, true);
    memo->document()->setDocumentMargin(2);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    return memo;
}

} // namespace

// The dialog's parent is the opener's top-level window, not the opener itself; a null opener gives
// a dialog without a parent.
TVkAB::TVkAB(QWidget* opener) : QDialog(opener ? opener->window() : nullptr) {
    setObjectName(QStringLiteral("VkAB"));
    setWindowTitle(QStringLiteral("Velkora About"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(540, 370);
    auto* layout = new QVBoxLayout(this);

    // The fixed 105-pixel height keeps the top group from taking the stretch that is given to the
    // module list.
    GBVkDE = MakeGroupBox(this, "GBVkDE", QString());
    GBVkDE->setFixedHeight(105);
    auto* product = new QHBoxLayout(GBVkDE);
    product->setContentsMargins(6, 4, 6, 4);
    auto* name = new QVBoxLayout;
    IL = new QLabel(GBVkDE);
    IL->setObjectName(QStringLiteral("IL"));
    IL->setAccessibleName(QStringLiteral("Velkora"));
    IL->setPixmap(ToolIcon(QStringLiteral("velkora")).pixmap(kPictureSize, kPictureSize));
    IL->setFixedSize(kPictureSize, kPictureSize);
    name->addWidget(IL);
    LVkDE = MakeLabel(GBVkDE, "LVkDE", QStringLiteral("Velkora Deluxe Edition"));
    name->addWidget(LVkDE);
    name->addStretch();
    product->addLayout(name);

    GBS = MakeGroupBox(GBVkDE, "GBS", QStringLiteral("Support:"));
    MS = FixedText(GBS, "MS",
                   {"Velkora project", "Questions: the Velkora issue tracker",
                    "Tutorial: Help > Tutorial", "Release 2.10.00"});
    product->addWidget(GBS, 1);

    // As the default button it is the one that Enter presses, closing the box through accept.
    AOK = new QPushButton(QStringLiteral("Ok!"), GBVkDE);
    AOK->setObjectName(QStringLiteral("AOK"));
    AOK->setAccessibleName(AOK->text());
    AOK->setFixedSize(75, 25);
    AOK->setDefault(true);
    product->addWidget(AOK, 0, Qt::AlignTop);
    layout->addWidget(GBVkDE);

    GBMI = MakeGroupBox(this, "GBMI", QStringLiteral("Modules informations:"));
    MMI = FixedText(GBMI, "MMI",
                    {"Velkora Deluxe Edition v.2.10.00", "Velkora RSA key manager v.2.10.00",
                     "Velkora Help v.2.10.00"});
    // The module list's Base colour is set to its Button colour so that it reads as a plain face
    // rather than an edit field.
    QPalette buttonFace = MMI->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    MMI->setPalette(buttonFace);
    layout->addWidget(GBMI, 1);

    connect(AOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TVkAB::Open(QWidget* opener) {
    (new TVkAB(opener))->exec();
}
