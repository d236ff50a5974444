/*
 * Maps a locale name to a Snowball language and reads that language's stop words from the Qt
 * resources. The language name is both the map's value and the base name of the stop-word file.
 */
#include "KTSearchLanguage.h"

#include <QFile>
#include <QHash>
#include <QLocale>

namespace {
const QHash<QString, QString> &snowballLanguages()
{
    static const QHash<QString, QString> languages{
        {QStringLiteral("da"), QStringLiteral("danish")},     {QStringLiteral("de"), QStringLiteral("german")},
        {QStringLiteral("es"), QStringLiteral("spanish")},    {QStringLiteral("fi"), QStringLiteral("finnish")},
        {QStringLiteral("fr"), QStringLiteral("french")},     {QStringLiteral("it"), QStringLiteral("italian")},
        {QStringLiteral("nl"), QStringLiteral("dutch")},      {QStringLiteral("no"), QStringLiteral("norwegian")},
        {QStringLiteral("pt"), QStringLiteral("portuguese")}, {QStringLiteral("ru"), QStringLiteral("russian")},
        {QStringLiteral("sv"), QStringLiteral("swedish")},
    };
    return languages;
}
}

QString KTSearchLanguage::languageFor(const QString &preferredLanguage)
{
    // "pt-BR" and "pt_BR" both become "pt" and give "portuguese"; "en-US" becomes "en", which is
    // not in the map and falls back to "english".
    const QString code = preferredLanguage.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    return snowballLanguages().value(code, QStringLiteral("english"));
}

QString KTSearchLanguage::deviceLanguage()
{
    // With an empty list value(0) is an empty string, which also gives English.
    return languageFor(QLocale::system().uiLanguages().value(0));
}

QStringList KTSearchLanguage::stopWords(const QString &language)
{
    QFile file(QStringLiteral(":/stopwords/") + language + QStringLiteral(".txt"));
    // A language without a file gets an empty list, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            result.append(word);
    }
    return result;
}
