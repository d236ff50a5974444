#pragma once

#include <QSize>
#include <QString>

#include <optional>

// The process-wide device idiom, fixed once at start-up: screens pick their layout constants
// by it. Before it is fixed the device reports no idiom.
enum class KTIdiom { Unspecified, Phone, Tablet };

namespace KTDeviceIdiom {
KTIdiom current();
void set(KTIdiom idiom);
// "phone" or "tablet"; nothing for any other text.
std::optional<KTIdiom> parse(const QString &text);
// --idiom on the command line, then SAVORLANE_IDIOM, then tablet when the screen's short side
// is at least 768 points.
KTIdiom choose(const QString &commandLineValue, const QSize &screenSize);
// The window of the idiom: 320 by 568 points on a phone, 1024 by 768 on a tablet.
QSize windowSize(KTIdiom idiom);
}
