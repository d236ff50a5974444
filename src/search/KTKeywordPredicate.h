#pragma once

#include <QString>
#include <QStringList>

// The predicate the keyword search asks the index: per word, a group matching the name or the
// text by prefix or by the stemmed word, the groups joined by AND.
struct KTKeywordPredicate {
    QString format;
    QStringList arguments; // four per word: word*, word*, word, word

    static KTKeywordPredicate fromKeywords(const QString &keywords);
};
