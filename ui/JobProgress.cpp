/*
 * Formats a job's progress for display and lays out the controls that show it. ByteCountText and
 * DurationText turn counts into short decimal strings, which ProgressText joins with the speed and
 * time left. TProgressThrottle limits how often reports get through, and the Show functions put
 * the text on screen and into the accessible descriptions. AddJobControls moves the bar into a row
 * with the text and a Cancel button.
 */
#include "ui/JobProgress.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <cmath>

namespace {

// One decimal below ten units, none above: "1.2 GB", "412 MB".
QString Scaled(double value, const char* unit) {
    const int decimals = value < 10 ? 1 : 0;
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(unit);
}

} // namespace

QString ByteCountText(int64_t bytes) {
    static constexpr std::array kUnits = {"kB", "MB", "GB", "TB"};
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    // Example: 1234567 bytes gives 1234.567 kB, which passes 999.95 once and becomes 1.234567 MB,
    // shown as "1.2 MB".
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // 999.96 MB would show as "1000 MB": it reads better one unit up.
    while (value >= 999.95 && unit + 1 < kUnits.size()) {
        value /= 1000;
        ++unit;
    }
    return Scaled(value, kUnits[unit]);
}

QString DurationText(double seconds) {
    // Negative seconds count as zero, and any fraction rounds up: 0.2 s shows as "1 s".
    const auto whole = static_cast<int64_t>(std::ceil(std::max(seconds, 0.0)));
    if (whole < 60)
        return QStringLiteral("%1 s").arg(whole);
    // Minutes also round up: 61 s gives 2 min, and 3601 s gives 61 min, shown as "1 h 1 min".
    const int64_t minutes = (whole + 59) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString ProgressText(int64_t done, int64_t total, double seconds) {
    QString text = ByteCountText(done) + QStringLiteral(" of ") + ByteCountText(total);
    // There is no speed until time has passed and bytes are done, which also keeps both divisions
    // below away from zero.
    if (seconds <= 0 || done <= 0)
        return text;
    const double speed = static_cast<double>(done) / seconds;
    text +=
        QStringLiteral(" · ") + ByteCountText(static_cast<int64_t>(speed)) + QStringLiteral("/s");
    // Time left is the remaining bytes at the average speed so far, and it is left out once done
    // reaches total. Example: 100 MB of 300 MB in 2 s is 50 MB/s, so "4 s left".
    if (done < total)
        text += QStringLiteral(" · ") + DurationText(static_cast<double>(total - done) / speed) +
                QStringLiteral(" left");
    return text;
}

bool TProgressThrottle::Due() {
    const TClock::time_point now = TClock::now();
    // Since last_ starts at construction, the first report gets through only 33 ms after the
    // throttle was made.
    if (now - last_ < kInterval)
        return false;
    last_ = now;
    return true;
}

void ShowProgressText(QLabel& label, QProgressBar& bar, const QString& text) {
    label.setText(text);
    label.setAccessibleDescription(text);
    bar.setAccessibleDescription(text);
}

void ShowProgressCaption(QGroupBox& box, const QString& caption) {
    box.setTitle(caption);
    box.setAccessibleName(caption);
}

std::tuple<QLabel*, QPushButton*> AddJobControls(QGroupBox* box, QProgressBar* bar,
                                                 const char* textName, const char* cancelName) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The bar is taken out of the box's layout and re-added to the row with stretch 1, so it takes
    // the width that the text and button leave.
    box->layout()->removeWidget(bar);
    row->addWidget(bar, 1);

    auto* text = new QLabel(box);
    text->setObjectName(QLatin1String(textName));
    text->setAccessibleName(QStringLiteral("Progress"));
    // Sizing the label to a long sample line keeps the row from resizing as the text changes.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(
        QStringLiteral("999 MB of 999 MB · 999 MB/s · 59 min left")));
    row->addWidget(text);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), box);
    cancel->setObjectName(QLatin1String(cancelName));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setToolTip(QStringLiteral("Stop the running job and drop the waiting ones (Esc)"));
    cancel->setEnabled(false);
    row->addWidget(cancel);

    // The box's layout must be a QBoxLayout; for any other layout the cast gives null.
    qobject_cast<QBoxLayout*>(box->layout())->addLayout(row);
    return {text, cancel};
}
