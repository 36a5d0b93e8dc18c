// The key manager's remembered choices: key size, priority and the recent key files survive a
// restart; a recent key file loads as the command line loads it.
#include "support/JobWait.h"
#include "support/PickItem.h"
#include "support/RememberingWindow.h"
#include "support/TempDir.h"

#include "keymanager/KeyManagerSettings.h"
#include "keymanager/Vkdeekg1.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class KeyManagerSettings : public RememberingWindowTest<TRSAKM, RememberKeyManagerSettings> {
protected:
    TempDir dir;
};

TEST_F(KeyManagerSettings, KeySizePriorityAndRecentKeyFilesSurviveARestart) {
    Start();
    PickItem(Find<QComboBox>("cbxKeySize"), 0);
    PickItem(Find<QComboBox>("CBP"), 1);
    Find<QToolButton>("KG").click();
    ASSERT_TRUE(WaitForJobsToFinish(window.get()));
    const QString modulus = Find<TLabeledEdit>("PM").text();
    const QString publicKey = QString::fromStdString(dir.File("pair.rp1"));
    prompts.AnswerConfirm(true); // no passphrase: stored in the clear
    prompts.AnswerFiles({publicKey}, 1);
    Find<QToolButton>("SPK").click();

    Restart();
    EXPECT_EQ(Find<QComboBox>("cbxKeySize").currentText(), "128");
    EXPECT_EQ(Find<QComboBox>("CBP").currentText(), "Lowest");
    EXPECT_EQ(Find<TFileDialog>("SDASYOPK").FilterIndex(), 1);
    const QList<QAction*> recent = Find<QMenu>("RecentFiles").actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->data().toString(), publicKey);

    recent[0]->trigger();
    EXPECT_EQ(Find<TLabeledEdit>("PM").text(), modulus);
    EXPECT_EQ(prompts.Messages(), QStringList{"Public Key Passphrase is absent! \n Continue?"});
}

} // namespace
