#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <tuple>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// A byte count as people read it, in decimal units: "640 B", "412 MB", "1.2 GB".
QString ByteCountText(int64_t bytes);
// A duration rounded up: "1 s", "12 min", "2 h 5 min".
QString DurationText(double seconds);
// How far a job has got over its bytes: "412 MB of 1.2 GB · 640 MB/s · 1 s left". Speed and
// time left appear once something was measured.
QString ProgressText(int64_t done, int64_t total, double seconds);

// Lets a report through at most about 30 times a second: more would only load the UI thread.
class TProgressThrottle {
public:
    using TClock = std::chrono::steady_clock;

    TProgressThrottle() : last_(TClock::now()) {}
    // True when the last report let through is old enough.
    bool Due();

private:
    static constexpr std::chrono::milliseconds kInterval{33};
    TClock::time_point last_;
};

// Seconds since the object was made.
class TStopwatch {
public:
    TStopwatch() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Shows how far a job has got beside its bar. Screen readers find the text as the description
// of both, since the label's name says what it is ("Progress").
void ShowProgressText(QLabel& label, QProgressBar& bar, const QString& text);
// The caption of a progress bar's group box, for the eye and for screen readers alike.
void ShowProgressCaption(QGroupBox& box, const QString& caption);

// Puts the progress text and a Cancel button (disabled until a job runs, then reached with Tab)
// on the right of the progress bar, in the bar's group box; returns them in that order.
std::tuple<QLabel*, QPushButton*> AddJobControls(QGroupBox* box, QProgressBar* bar,
                                                 const char* textName, const char* cancelName);
