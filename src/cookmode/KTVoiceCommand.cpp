/*
 * Translates between decoder phrases and commands through one table used in both directions, so a
 * command without a row can be neither recognized nor named.
 */
#include "KTVoiceCommand.h"

#include <QStringList>

namespace {
const struct {
    KTVoiceCommand command;
    const char *word;
} kWords[] = {
    {KTVoiceCommand::Next, "next"},     {KTVoiceCommand::Back, "back"},   {KTVoiceCommand::Repeat, "repeat"},
    {KTVoiceCommand::Pause, "pause"},   {KTVoiceCommand::Play, "play"},
};
}

std::optional<KTVoiceCommand> voiceCommandForPhrase(const QString &phrase)
{
    // Extra whitespace is collapsed first, but the match is case-sensitive and exactly two words
    // long: "savorlane next please" gives none.
    const QStringList words = phrase.simplified().split(QLatin1Char(' '));
    if (words.size() != 2 || words.first() != QLatin1String(kVoiceWakeWord))
        return std::nullopt;
    for (const auto &entry : kWords) {
        if (words.last() == QLatin1String(entry.word))
            return entry.command;
    }
    return std::nullopt;
}

QString voiceCommandWord(KTVoiceCommand command)
{
    for (const auto &entry : kWords) {
        if (entry.command == command)
            return QString::fromLatin1(entry.word);
    }
    return {};
}
