#include "cli/Progress.h"

#include "cipher/Lbproc.h"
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
    count_ = std::max<std::size_t>(count, 1);
    name_ = name;
    Draw(static_cast<int>(index_ * 100 / count_));
}

void ProgressBar::Advance(int64_t done, int64_t total) {
    const int64_t within = total > 0 ? std::clamp<int64_t>(done * 100 / total, 0, 100) : 0;
    const auto overall =
        (static_cast<int64_t>(index_) * 100 + within) / static_cast<int64_t>(count_);
    if (overall != shownPercent_)
        Draw(static_cast<int>(overall));
}

void ProgressBar::Clear() {
    if (!enabled_ || shownPercent_ < 0)
        return;
    out_ << '\r' << kEraseLine << std::flush;
    shownPercent_ = -1;
}

void ProgressBar::Draw(int percent) {
    if (!enabled_)
        return;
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

namespace {

// The library's hook is a plain function, so what it moves lives here.
struct HookedInput {
    ProgressBar* bar = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    uint32_t lastReported = 0;
};
HookedInput gHooked;

// Moves the bar, and looks for a stop signal, every mebibyte; a smaller interval would only
// cost time.
constexpr int32_t kHookInterval = 1024 * 1024;

void MoveHookedBar(int32_t position, int32_t) {
    StopIfSignalled();
    const auto reported = static_cast<uint32_t>(position);
    gHooked.position += static_cast<uint32_t>(reported - gHooked.lastReported);
    gHooked.lastReported = reported;
    gHooked.bar->Advance(gHooked.position, gHooked.size);
}

} // namespace

LibraryProgressHook::LibraryProgressHook(ProgressBar& bar) {
    gHooked = {.bar = &bar};
    LbProgressSize = kHookInterval;
    LbOnProgress = MoveHookedBar;
}

LibraryProgressHook::~LibraryProgressHook() {
    LbOnProgress = nullptr;
    gHooked = {};
}

void LibraryProgressHook::StartInput(int64_t size) {
    gHooked.size = size;
    gHooked.position = 0;
    gHooked.lastReported = 0;
}

ProgressStream::ProgressStream(TStream& source, ProgressBar& bar)
    : TProgressStream(source, [&bar](int64_t done, int64_t total) {
          StopIfSignalled();
          bar.Advance(done, total);
      }) {}

} // namespace velcli
