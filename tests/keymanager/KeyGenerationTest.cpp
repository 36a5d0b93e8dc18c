// Key-pair generation through the RS_KG job: key sizes, the numbers shown, the pair checked with
// OpenSSL's big numbers and used through the library, the iterations text, the status bar and
// the busy cursor while it runs, and a failure's message left in the status bar.
#include "KeyManager.h"
#include "support/Control.h"

#include "keymanager/Rs_kg.h"
#include "support/JobWait.h"
#include "support/SeededRandom.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <openssl/bn.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using TBn = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// A key number from its hex text, which lists the bytes least significant first.
TBn NumberFromText(const QString& text) {
    // fromHex turns each pair of hex digits into one byte, least significant first, and the
    // reversal puts the most significant byte first, the order BN_bin2bn reads. For example "0100"
    // gives bytes 01 00, reversed to 00 01, which is the number 1.
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    std::reverse(bytes.begin(), bytes.end());
    // Passing nullptr makes BN_bin2bn allocate a new BIGNUM, and TBn frees it with BN_free when it
    // goes out of scope.
    return {BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()),
                      static_cast<int>(bytes.size()), nullptr),
            BN_free};
}

// Empty holders receive the BN_mod_exp results in ExpectPairInverts.
TBn NewNumber() {
    return {BN_new(), BN_free};
}

// (m^e)^d mod n = m for random m below n, computed by OpenSSL.
void ExpectPairInverts(const BIGNUM* n, const BIGNUM* e, const BIGNUM* d) {
    // SCOPED_TRACE attaches the generator's trace text to every failure reported inside, so a
    // failing round can be told apart.
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> context(BN_CTX_new(), BN_CTX_free);
    // m is drawn with as many bytes as n, so it can exceed n. BN_mod then brings it below n: with
    // a one-byte n of 0xC5 (197), a draw of 0xF0 (240) becomes 43.
    const int bytes = BN_num_bytes(n);
    for (int round = 0; round < 4; ++round) {
        std::vector<unsigned char> digits(static_cast<std::size_t>(bytes));
        for (unsigned char& digit : digits)
            digit = static_cast<unsigned char>(random());
        TBn m(BN_bin2bn(digits.data(), bytes, nullptr), BN_free);
        // Reducing first keeps m a valid message for the modulus, so the comparison at the end of
        // the round can hold.
        BN_mod(m.get(), m.get(), n, context.get());
        TBn cipher = NewNumber(), plain = NewNumber();
        // The number is encrypted with e and then decrypted with d by OpenSSL alone, so the
        // library's own routines are not the judge of its keys.
        BN_mod_exp(cipher.get(), m.get(), e, n, context.get());
        BN_mod_exp(plain.get(), cipher.get(), d, n, context.get());
        // BN_cmp returns 0 only when the decrypted value equals m.
        EXPECT_EQ(BN_cmp(plain.get(), m.get()), 0) << "round " << round;
    }
}

TEST_F(KeyManager, GeneratesAWorkingPairOfEachKeySizeAndShowsItsNumbers) {
    // The combo index selects the byte count: index 2 is 64 bytes, the 512-bit entry.
    const int keyBytes[] = {16, 32, 64, 96, 128};
    for (int keySize = 0; keySize < 5; ++keySize) {
        SCOPED_TRACE("key size " + std::to_string(keySize));
        // Generate already asserts the status text that names the bit size, so each size reaching
        // here has finished.
        Generate(keySize);
        const TLbRSA& rsa = window.KeyPair();
        EXPECT_EQ(rsa.KeySize(), keySize);
        // Each edit must show exactly the text the key component gives for that number.
        EXPECT_EQ(Text("PE").toStdString(), rsa.PublicKey().GetExponentAsString());
        EXPECT_EQ(Text("PM").toStdString(), rsa.PublicKey().GetModulusAsString());
        EXPECT_EQ(Text("PrE").toStdString(), rsa.PrivateKey().GetExponentAsString());
        EXPECT_EQ(Text("PrM").toStdString(), rsa.PrivateKey().GetModulusAsString());
        // Both keys share one modulus, so the two modulus edits match.
        EXPECT_EQ(Text("PM"), Text("PrM"));
        // Two hex digits stand for each byte, so a 16-byte modulus shows 32 characters.
        EXPECT_EQ(Text("PM").size(), 2 * keyBytes[keySize]);
        EXPECT_EQ(Text("PE").size(), 4); // the public exponent keeps its two bytes
        EXPECT_EQ(Text("PM"), Text("PM").toUpper());
        // Long numbers show from their first digits, the least significant byte.
        EXPECT_EQ(Control<TLabeledEdit>(window, "PM").cursorPosition(), 0);
        EXPECT_EQ(Control<TLabeledEdit>(window, "PrE").cursorPosition(), 0);

        // The shown text is parsed back to numbers, which checks both the display order and the
        // values.
        const TBn n = NumberFromText(Text("PM"));
        const TBn e = NumberFromText(Text("PE"));
        const TBn d = NumberFromText(Text("PrE"));
        // BN_num_bytes ignores leading zero bytes, so equality means the modulus fills its whole
        // size.
        EXPECT_EQ(BN_num_bytes(n.get()), keyBytes[keySize]);
        EXPECT_GE(BN_num_bits(n.get()), 8 * keyBytes[keySize] - 2); // top byte at least 0x40
        EXPECT_GE(BN_get_word(e.get()), 11u);
        EXPECT_LE(BN_get_word(e.get()), 17989u);
        ExpectPairInverts(n.get(), e.get(), d.get());

        const std::string message = "Velkora key manager " + std::to_string(keySize);
        // The round trip goes through RSAEncryptString, first with the public key and then with
        // the private one, and must give back the message.
        EXPECT_EQ(RSAEncryptString(RSAEncryptString(message, rsa.PublicKey(), true),
                                   rsa.PrivateKey(), false),
                  message);
    }
    // None of the five generations may raise a prompt.
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST(PrimeTestIterations, ADecimalIntegerKeptToItsLowByteElseTwenty) {
    // Parsed integers keep their low byte: 300 = 256 + 44 gives 44, 256 gives 0 and -1 gives 255.
    // Text that is not an integer, including empty text, a fraction and 99999999999, gives 20, and
    // spaces around a number are accepted.
    const struct {
        const char* text;
        int iterations;
    } cases[] = {{"30", 30},   {"abc", 20}, {"", 20},    {"300", 44},         {"256", 0},
                 {"255", 255}, {"-1", 255}, {"1.5", 20}, {"99999999999", 20}, {" 7 ", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(PrimeTestIterationsFromText(c.text), c.iterations) << c.text;
}

// The iterations count is read from the edit when a generation starts, and an empty edit falls
// back to 20.
TEST_F(KeyManager, GenerationTakesTheIterationsFromItsEditAndTheSizeFromTheCombo) {
    Control<TLabeledEdit>(window, "PTI").setText("255");
    Generate(1);
    EXPECT_EQ(window.KeyPair().PrimeTestIterations(), 255);
    // Combo index 1 selects the 256-bit size.
    EXPECT_EQ(window.KeyPair().KeySize(), aks256);
    Control<TLabeledEdit>(window, "PTI").setText("");
    Generate(0);
    EXPECT_EQ(window.KeyPair().PrimeTestIterations(), 20);
    EXPECT_EQ(window.KeyPair().KeySize(), aks128);
}

// 256 rounds would be kept to their low byte: 0, a single round.
TEST_F(KeyManager, PrimeTestIterationsTakeOneTo255Only) {
    // keyClicks types one character at a time, so the edit filters as it goes. "256" stops at "25"
    // because a third digit would pass 255, and "x-1.5" keeps only its digits, "15".
    Control<TLabeledEdit>(window, "PTI").clear();
    QTest::keyClicks(&Control<TLabeledEdit>(window, "PTI"), "256");
    EXPECT_EQ(Control<TLabeledEdit>(window, "PTI").text(), "25");
    Control<TLabeledEdit>(window, "PTI").clear();
    QTest::keyClicks(&Control<TLabeledEdit>(window, "PTI"), "x-1.5");
    EXPECT_EQ(Control<TLabeledEdit>(window, "PTI").text(), "15");

    // setText places each value directly, so the refusal must come from the KG click itself. It
    // gives one message per value and produces no key and no status.
    for (const char* refused : {"0", "300"}) {
        Control<TLabeledEdit>(window, "PTI").setText(refused);
        Click("KG");
        // This waits in case the click queued a job, so nothing is still running when the results
        // are read.
        ASSERT_TRUE(WaitForJobsToFinish(&window));
    }
    EXPECT_EQ(prompts.Messages(), QStringList(2, "Prime test iterations: a number from 1 to 255"));
    EXPECT_EQ(Text("PM"), "");
    EXPECT_EQ(Status(), "");
}

TEST_F(KeyManager, StatusBarBusyCursorAndProgressShowTheRunningGeneration) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList seen;
    // The component's event runs on the job's thread; what the window shows is read on its own.
    window.SetOnGenerationProgress([&](TComponent*, bool&) {
        // The job thread blocks until the GUI thread has read the status, cursor and progress
        // text, so each snapshot shows the window as it was at that event.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                seen << Status() + (window.cursor().shape() == Qt::BusyCursor ? " (busy)" : "") +
                            " " + Control<QLabel>(window, "KeyGenerationProgressText").text();
            },
            Qt::BlockingQueuedConnection);
    });
    Generate(0);
    // At least two snapshots are needed: the first comes before any prime, with an empty progress
    // text, and the second comes after the first prime.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.front(), "Generating key pair, this may take a while (busy) ");
    EXPECT_TRUE(seen[1].startsWith("Generating key pair, this may take a while (busy) Prime 1 "
                                   "found · "))
        << seen[1].toStdString();
    // After the run, the success status replaces the busy text, the progress text and bar reset,
    // and no busy or override cursor is left.
    EXPECT_EQ(Status(), "New 128-bit key pair generated, not saved yet");
    EXPECT_EQ(Control<QLabel>(window, "KeyGenerationProgressText").text(), "");
    EXPECT_EQ(Control<QProgressBar>(window, "KeyGenerationProgress").value(), 0);
    EXPECT_NE(window.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// While a generation runs its progress text is the description screen readers find, and Tab
// reaches Cancel.
TEST_F(KeyManager, TheProgressTextReachesScreenReadersAndTabReachesCancel) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The first event passes. From the second on, the job thread is held for up to 10000 ms until
    // released, so the progress text stays in place while focus and accessibility are checked.
    std::atomic<int> primes = 0;
    std::atomic<bool> released = false;
    window.SetOnGenerationProgress([&](TComponent*, bool&) {
        if (++primes < 2)
            return;
        for (int wait = 0; !released && wait < 10000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Index 4, the largest size, gives a run long enough to be inspected.
    Find<QComboBox>("cbxKeySize")->setCurrentIndex(4);
    Click("KG");
    QLabel& text = Control<QLabel>(window, "KeyGenerationProgressText");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.text().startsWith("Prime 1 found"); }, 20000));
    // The description is read through the accessibility interface, as a screen reader reads it.
    const auto description = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(&text), text.text());
    // The progress bar carries the same description as the label.
    EXPECT_EQ(description(&Control<QProgressBar>(window, "KeyGenerationProgress")), text.text());

    QPushButton& cancel = Control<QPushButton>(window, "KeyGenerationCancel");
    Find<QLineEdit>("PTI")->setFocus();
    // At most 50 Tabs are pressed, stopping once Cancel holds focus, so a Tab order that never
    // reaches Cancel fails instead of looping.
    for (int tab = 0; tab < 50 && QApplication::focusWidget() != &cancel; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &cancel);
    QTest::keyClick(&cancel, Qt::Key_Space);
    // Releasing the held job thread lets the generation see the cancel and end.
    released = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "Cancelled"; }, 20000));
    // Once the run is cancelled the description is cleared with the text.
    EXPECT_EQ(description(&text), "");
}

// Cancel, and Escape once confirmed, stop the generation at its next prime: the window's keys
// and edits stay.
TEST_F(KeyManager, ACancelledGenerationLeavesTheKeysAsTheyWere) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Generate(0);
    const QStringList before = Numbers();
    const std::string modulus = window.KeyPair().PublicKey().GetModulusAsString();
    for (const bool escape : {false, true}) {
        // The handler counts events and signals the GUI thread, then holds the job thread up to
        // 5000 ms until the cancel has been sent. The cancel therefore lands during the first
        // prime, and primes must stay 1.
        std::atomic<bool> cancel = false, clicked = false;
        std::atomic<int> primes = 0;
        window.SetOnGenerationProgress([&](TComponent*, bool&) {
            ++primes;
            cancel = true;
            for (int wait = 0; !clicked && wait < 5000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        Find<QComboBox>("cbxKeySize")->setCurrentIndex(4);
        Click("KG");
        // This waits for the first progress event, after which the run is in progress and Cancel
        // is enabled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return cancel.load(); }, 20000));
        EXPECT_TRUE(Control<QPushButton>(window, "KeyGenerationCancel").isEnabled());
        // Escape asks for confirmation, so a yes is scripted before the key is pressed.
        if (escape) {
            prompts.AnswerConfirm(true);
            QTest::keyClick(&window, Qt::Key_Escape);
        } else {
            Control<QPushButton>(window, "KeyGenerationCancel").click();
        }
        // The job thread is released only after the cancel request, so it stops at its next check.
        clicked = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "Cancelled"; }, 20000));
        EXPECT_FALSE(Control<QPushButton>(window, "KeyGenerationCancel").isEnabled());
        EXPECT_EQ(primes, 1);
        // The generated numbers, the modulus and the 128-bit size stay, although the combo now
        // shows index 4.
        EXPECT_EQ(Numbers(), before);
        EXPECT_EQ(window.KeyPair().PublicKey().GetModulusAsString(), modulus);
        EXPECT_EQ(window.KeyPair().KeySize(), aks128);
        // Clearing the status lets the next round's wait see a fresh "Cancelled".
        Control<TSimpleStatusBar>(window, "RSB").SetSimpleText({});
    }
    // Only Escape asks, No being the default.
    ASSERT_EQ(prompts.Shown().size(), 1u);
    // The confirmation comes from the Escape round, with No as its default answer.
    EXPECT_EQ(prompts.Shown()[0].message, "Cancel the running job?");
    EXPECT_EQ(prompts.Shown()[0].byDefault, TPrompts::TDefaultAnswer::No);
}

TEST_F(KeyManager, AFailedGenerationLeavesItsMessageInTheStatusBarAndTheEditsAsTheyWere) {
    Generate(0);
    const QStringList before = Numbers();
    // A throw from the progress handler makes the run fail after it has started.
    window.SetOnGenerationProgress(
        [](TComponent*, bool&) { throw std::runtime_error("no randomness left"); });
    Click("KG");
    // The failure text must reach the status bar within 10 s, with the edits, cursor and prompts
    // left as they were.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "RSA key pair failure"; }, 10000));
    EXPECT_EQ(Numbers(), before);
    EXPECT_NE(window.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(prompts.Shown().empty());

    // The next generation that succeeds clears the message.
    window.SetOnGenerationProgress(nullptr);
    // Generate asserts the success status, so the failure message is shown to be replaced.
    Generate(0);
    EXPECT_NE(Numbers(), before);
}

TEST_F(KeyManager, TwoQuickGenerationsRunOneAfterTheOther) {
    QStringList moduli;
    // Each non-empty modulus shown is recorded. Generate is avoided here because it waits for one
    // run at a time.
    QObject::connect(&Control<TLabeledEdit>(window, "PM"), &QLineEdit::textChanged,
                     [&](const QString& text) {
                         if (!text.isEmpty())
                             moduli << text;
                     });
    Find<QComboBox>("cbxKeySize")->setCurrentIndex(0);
    // Two clicks in a row must run as two generations, one after the other.
    Click("KG");
    Click("KG");
    // Two distinct moduli show that the second run did not reuse or cancel the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return moduli.size() == 2; }, 20000));
    EXPECT_NE(moduli[0], moduli[1]);
    // With all jobs done, the status is the one from the last run.
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(Status(), "New 128-bit key pair generated, not saved yet");
}

} // namespace
