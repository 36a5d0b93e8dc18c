#pragma once

#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

// A pane with its load and save buttons and the dialogs they show.
struct TPaneButtons {
    const char* load;
    const char* loadDialog;
    const char* save;
    const char* saveDialog;
    QPlainTextEdit* pane;
};

// Each pane loads a file through its own dialog (line breaks shown as lines), saves it over an
// existing file without a line break added, offers an empty name at the next save, and offers
// the file last loaded at the next load.
inline void ExpectPanesLoadAndSave(QObject& window, TScriptedPrompts& prompts, const TempDir& dir,
                                   const std::vector<TPaneButtons>& panes) {
    const auto click = [&](const char* name) { Control<QToolButton>(window, name).click(); };
    WriteAllBytes(dir.File("in.txt"), {'o', 'n', 'e', '\n', 't', 'w', 'o', '\r', '\n', 'x'});
    for (const TPaneButtons& p : panes) {
        SCOPED_TRACE(p.load);
        prompts.AnswerFiles({Q(dir.File("in.txt"))});
        click(p.load);
        EXPECT_EQ(prompts.DialogsShown().back().name, p.loadDialog);
        EXPECT_EQ(p.pane->toPlainText(), "one\ntwo\nx");

        const std::string out = dir.File(std::string(p.save) + ".out");
        WriteAllBytes(out, std::vector<uint8_t>(100, 'z'));
        prompts.AnswerFiles({Q(out)});
        click(p.save);
        EXPECT_EQ(prompts.DialogsShown().back().name, p.saveDialog);
        EXPECT_EQ(Bytes(ReadAllBytes(out)), "one\r\ntwo\r\nx");
        prompts.CancelFileDialog();
        click(p.save);
        EXPECT_EQ(prompts.DialogsShown().back().fileName, "");

        prompts.CancelFileDialog();
        click(p.load);
        EXPECT_EQ(prompts.DialogsShown().back().fileName, Q(dir.File("in.txt")));
        EXPECT_EQ(p.pane->toPlainText(), "one\ntwo\nx");
    }
    EXPECT_TRUE(prompts.Shown().empty());
}
