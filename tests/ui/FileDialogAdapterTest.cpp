// The prompts a person answers: the real file dialog (Qt's own widgets, as offscreen shows
// them) and the real Yes/No box, driven by a timer as a user would drive them.
#include "support/TempDir.h"
#include "support/TestText.h"

#include "ui/FileDialog.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Answers the modal windows that show, one step each, in order. A step runs when the active
// modal window is of its kind; a step that opens another window must queue that, as Qt does not
// run a timer again while it is still running. Whatever is still open when the steps are done or
// time is up is closed, so a failing expectation never leaves a test waiting for a person.
class TModalScript {
public:
    using TStep = std::function<void(QWidget&)>;

    template <class Window> void Then(std::function<void(Window&)> step) {
        steps_.push_back({[](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; },
                          [step](QWidget& w) { step(static_cast<Window&>(w)); }});
    }

    // Starts answering; `run` shows the first window and returns when the last has closed.
    void Run(const std::function<void()>& run) {
        QTimer timer;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (next_ < steps_.size() && steps_[next_].matches(modal)) {
                // Taken before acting: the step may open a window of its own and wait for it.
                const TStep act = steps_[next_++].act;
                act(*modal);
            } else if (next_ >= steps_.size() || clock.elapsed() > 10000) {
                ADD_FAILURE() << "Unanswered window: " << modal->metaObject()->className();
                modal->close();
            }
        });
        timer.start(20);
        run();
        EXPECT_EQ(next_, steps_.size()) << "windows that never showed";
    }

private:
    struct TScripted {
        std::function<bool(QWidget*)> matches;
        TStep act;
    };
    std::vector<TScripted> steps_;
    std::size_t next_ = 0;
};

const QString kDigestFilter = QStringLiteral("MD5 Digest files|*.md5|SHA-1 Digest files|*.sha1|"
                                             "LMD Digest files|*.lmd|All files|*.*");

void TypeAndAccept(QFileDialog& dialog, const QString& folder, const QString& name) {
    dialog.setDirectory(folder);
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
    // Queued: accepting may ask a question, which the script's timer must be free to answer.
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
}

void ChooseType(QFileDialog& dialog, int index) {
    // With the keyboard, as a user does: the list announces each entry it moves to.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    while (types->currentIndex() != index)
        QTest::keyClick(types, types->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

class FileDialogAdapter : public testing::Test {
protected:
    std::optional<TFileDialogAnswer> Show(const TFileDialog& dialog) {
        std::optional<TFileDialogAnswer> answer;
        script.Run([&] { answer = prompts.RunFileDialog(dialog.Request()); });
        return answer;
    }
    QString Folder() const { return Q(dir.Path().string()); }
    QString In(const char* name) const { return Q(dir.File(name)); }

    TempDir dir;
    TQtPrompts prompts;
    TModalScript script;
};

TEST_F(FileDialogAdapter, ASaveDialogAddsTheExtensionOfTheTypeChosenToANameWithoutOne) {
    struct TCase {
        int preselected; // 1-based, as the window keeps it
        int chosen;      // 0-based entry picked in the dialog, or -1 for none
        QString typed;
        QString saved;
        int index;
    };
    const TCase cases[] = {
        {2, -1, "x", "x.sha1", 2},      // the preselected type, not the default extension
        {1, 2, "x", "x.lmd", 3},        // a type picked in the dialog
        {2, 3, "x", "x.md5", 4},        // "All files": the default extension
        {2, -1, "x.txt", "x.txt", 2},   // a typed extension stays
        {3, -1, "notes.", "notes.", 3}, // so does a typed full stop
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.typed.toStdString() + " -> " + test.saved.toStdString());
        TFileDialog dialog(nullptr, prompts, TFileDialog::Save, "Save digest", kDigestFilter,
                           "md5");
        dialog.SetFilterIndex(test.preselected);
        script = {};
        script.Then<QFileDialog>([&](QFileDialog& shown) {
            EXPECT_EQ(shown.selectedNameFilter(),
                      QtNameFilter(dialog.FilterEntries()[test.preselected - 1].description,
                                   dialog.FilterEntries()[test.preselected - 1].pattern));
            if (test.chosen >= 0)
                ChooseType(shown, test.chosen);
            TypeAndAccept(shown, Folder(), test.typed);
        });
        const auto answer = Show(dialog);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->files, QStringList{In("") + test.saved});
        EXPECT_EQ(answer->filterIndex, test.index);
    }
}

TEST_F(FileDialogAdapter, AKeyOfTheLargestSizeIsSavedUnderItsOwnExtension) {
    TFileDialog dialog(nullptr, prompts, TFileDialog::Save, "Save Public Key file's",
                       "RSA public key files(128 bit's)|*.rp1|RSA public key files(1024 bit's)|"
                       "*.rp10",
                       "rp5");
    dialog.SetFilterIndex(2);
    script.Then<QFileDialog>([&](QFileDialog& shown) { TypeAndAccept(shown, Folder(), "mykey"); });
    const auto answer = Show(dialog);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->files, QStringList{In("mykey.rp10")});
}

TEST_F(FileDialogAdapter, AnOpenDialogReturnsAFileWithoutExtensionAsItIsNamed) {
    WriteAllBytes(dir.File("README"), {'r'});
    WriteAllBytes(dir.File("README.txt"), {'t'});
    TFileDialog dialog(nullptr, prompts, TFileDialog::Open, "Open", "Text files|*.txt|All|*.*",
                       "txt");
    dialog.SetFilterIndex(2);
    script.Then<QFileDialog>([&](QFileDialog& shown) {
        EXPECT_EQ(shown.acceptMode(), QFileDialog::AcceptOpen);
        TypeAndAccept(shown, Folder(), "README");
    });
    const auto answer = Show(dialog);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->files, QStringList{In("README")});
    EXPECT_EQ(answer->filterIndex, 2);
}

TEST_F(FileDialogAdapter, ReplacingAFileIsConfirmedAndNoKeepsTheDialogOpen) {
    WriteAllBytes(dir.File("x.sha1"), {'d'});
    TFileDialog dialog(nullptr, prompts, TFileDialog::Save, "Save digest", kDigestFilter, "md5");
    dialog.SetFilterIndex(2);
    QString question;
    script.Then<QFileDialog>([&](QFileDialog& shown) { TypeAndAccept(shown, Folder(), "x"); });
    script.Then<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        box.button(QMessageBox::No)->click();
    });
    script.Then<QFileDialog>([&](QFileDialog& shown) { TypeAndAccept(shown, Folder(), "x"); });
    script.Then<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    const auto answer = Show(dialog);
    EXPECT_TRUE(question.contains("x.sha1")) << question.toStdString();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->files, QStringList{In("x.sha1")});
}

TEST_F(FileDialogAdapter, CancellingGivesNoAnswer) {
    for (const TFileDialog::TKind kind : {TFileDialog::Open, TFileDialog::Save}) {
        TFileDialog dialog(nullptr, prompts, kind, "Either", kDigestFilter, "md5");
        script = {};
        script.Then<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
        EXPECT_FALSE(Show(dialog));
    }
}

class YesNoBox : public testing::Test {
protected:
    bool Ask(const std::function<void(QMessageBox&)>& answer) {
        bool yes = true;
        TModalScript script;
        script.Then<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "Confirm");
            EXPECT_EQ(box.text(), "Go on?");
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            answer(box);
        });
        script.Run([&] { yes = prompts.Confirm("Go on?"); });
        return yes;
    }
    static QAbstractButton* Captioned(QMessageBox& box, const QString& caption) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == caption)
                return button;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    TQtPrompts prompts;
};

TEST_F(YesNoBox, YesAndEnterMeanYesWhileNoEscapeAndClosingMeanNo) {
    EXPECT_TRUE(Ask([](QMessageBox& box) { Captioned(box, "&Yes")->click(); }));
    EXPECT_TRUE(Ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }));
    EXPECT_FALSE(Ask([](QMessageBox& box) { Captioned(box, "&No")->click(); }));
    EXPECT_FALSE(Ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }));
    EXPECT_FALSE(Ask([](QMessageBox& box) { box.close(); }));
}

} // namespace
