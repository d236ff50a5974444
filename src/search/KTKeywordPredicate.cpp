/*
 * Turns typed keywords into a predicate format and the arguments that fill its placeholders, in
 * the same order.
 */
#include "KTKeywordPredicate.h"

#include <QRegularExpression>

KTKeywordPredicate KTKeywordPredicate::fromKeywords(const QString &keywords)
{
    static const QRegularExpression separators(QStringLiteral("\\s+"));
    const QStringList words = keywords.trimmed().split(separators, Qt::SkipEmptyParts);
    KTKeywordPredicate predicate;
    // Built from the last word back, so each group goes in front of those after it.
    for (auto word = words.crbegin(); word != words.crend(); ++word) {
        const QString w = word->trimmed();
        if (!predicate.format.isEmpty())
            predicate.format = QStringLiteral(" AND ") + predicate.format;
        predicate.format = QStringLiteral("(t LIKE[c] %@ OR v LIKE[c] %@ OR t LIKE[c] %@ OR v LIKE[c] %@) ") + predicate.format;
        // Put in front like the format: "green soup" ends as green*, green*, green, green, soup*,
        // soup*, soup, soup. Blank keywords leave both parts empty.
        predicate.arguments = QStringList{w + QLatin1Char('*'), w + QLatin1Char('*'), w, w} + predicate.arguments;
    }
    return predicate;
}
