/*
 * Draws progress on one terminal line, rewritten in place with a carriage return and an
 * erase-to-end sequence. ProgressBar turns the file index and the bytes read of the current file
 * into one overall percent. ProgressStream feeds it from reads of the input, and StatusLine shows
 * fixed text for its own lifetime.
 */
#include "cli/Progress.h"

#include "cli/StopSignals.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace velcli {

namespace {

constexpr int kBarWidth = 24;
// Erases from the cursor to the end of the line.
constexpr const char kEraseLine[] = "\x1b[K";

} // namespace

ProgressBar::ProgressBar(std::ostream& out, bool enabled, int columns)
    : out_(out), enabled_(enabled), columns_(columns) {}

ProgressBar::~ProgressBar() {
    Clear();
}

void ProgressBar::StartFile(std::size_t index, std::size_t count, const std::string& name) {
    index_ = index;
    // Clamped to 1 so that the divisions below never divide by zero.
    count_ = std::max<std::size_t>(count, 1);
    name_ = name;
    Draw(static_cast<int>(index_ * 100 / count_));
}

void ProgressBar::Advance(int64_t done, int64_t total) {
    const int64_t within = total > 0 ? std::clamp<int64_t>(done * 100 / total, 0, 100) : 0;
    // Each file gets an equal share: file index 1 of 4, with 50 of 200 bytes read, is (100 + 25) /
    // 4 = 31 percent. Only a change of percent redraws the line.
    const auto overall =
        (static_cast<int64_t>(index_) * 100 + within) / static_cast<int64_t>(count_);
    if (overall != shownPercent_)
        Draw(static_cast<int>(overall));
}

void ProgressBar::Clear() {
    if (!enabled_ || shownPercent_ < 0)
        return;
    out_ << '\r' << kEraseLine << std::flush;
    // Forgetting the shown percent makes the next Advance redraw, even at the same value.
    shownPercent_ = -1;
}

void ProgressBar::Draw(int percent) {
    if (!enabled_)
        return;
    // 50 percent fills 12 of the 24 cells.
    const int filled = percent * kBarWidth / 100;
    std::ostringstream drawing;
    drawing << '[' << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] "
            << std::setw(3) << percent << "% ";
    if (count_ > 1)
        drawing << index_ + 1 << '/' << count_ << ' ';
    drawing << name_;
    std::string line = drawing.str();
    // One column stays free so the terminal never wraps the line.
    line.resize(
        std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(columns_ - 1, 0))));
    out_ << '\r' << line << kEraseLine << std::flush;
    shownPercent_ = percent;
}

StatusLine::StatusLine(std::ostream& out, bool enabled, const std::string& text)
    : out_(out), enabled_(enabled) {
    if (enabled_)
        out_ << text << std::flush;
}

StatusLine::~StatusLine() {
    if (enabled_)
        out_ << '\r' << kEraseLine << std::flush;
}

ProgressStream::ProgressStream(TStream& source, ProgressBar& bar)
    : TProgressStream(source, [&bar](int64_t done, int64_t total) {
          // Checked on each progress report, so a stop signal is noticed in the middle of a long
          // file.
          StopIfSignalled();
          bar.Advance(done, total);
      }) {}

void CipherFileWithProgress(const std::string& inputName, const std::string& outputName,
                            TSafeFileStream::TReplace replace, ProgressBar& bar,
                            const TStreamRoutine& routine) {
    CipherFile(
        inputName, outputName,
        [&](TStream& input, TStream& output) {
            ProgressStream watched(input, bar);
            routine(watched, output);
        },
        replace);
}

} // namespace velcli
