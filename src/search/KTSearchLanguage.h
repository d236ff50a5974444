#pragma once

#include <QString>
#include <QStringList>

// The languages the recipe index analyses: one of the Snowball stemmers, with its stop words.
namespace KTSearchLanguage {
// The Snowball language for a preferred language such as "pt-BR"; English for any other.
QString languageFor(const QString &preferredLanguage);
// For the device's first preferred language.
QString deviceLanguage();
// The stop words bundled for a Snowball language.
QStringList stopWords(const QString &language);
}
