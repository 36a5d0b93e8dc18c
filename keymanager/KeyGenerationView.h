#pragma once

#include <QString>

class TLbRSA;

// What key generation shows, implemented by the key manager window. The job calls it on the UI
// thread only: from the updates it posts, in order, and while it waits its turn.
class TKeyGenerationView {
public:
    virtual ~TKeyGenerationView() = default;
    // Started: busy cursor, status text, an empty bar.
    virtual void ShowGenerationStarted() = 0;
    virtual void ShowGenerationProgress(int value, const QString& text) = 0;
    virtual void ShowGenerationWaiting() = 0;
    // The new pair replaces the window's and is shown.
    virtual void TakeGeneratedPair(const TLbRSA& generator) = 0;
    // Ended, however it ended, with the status bar's text.
    virtual void ShowGenerationEnded(const QString& status) = 0;
};
