#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The time a step's text names ("simmer for 10 minutes", "bake 25–30 min", "1 1/2 hours"), in
// English and, for their usual unit words, the other languages of the search index. A range
// gives its upper bound; vague times ("a few minutes", "overnight", "until golden") give none.
// When a text names several times, the first is the step's: the one its action starts with,
// the later ones usually a rest or an alternative that follows it.
namespace KTStepDuration {
std::optional<std::chrono::seconds> read(const QString &text);

// "10:00", or "1:15:00" from an hour on: how a timer's time is written.
QString clockText(std::chrono::seconds duration);
}
