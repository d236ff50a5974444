#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include <CLucene.h>

// Turns a predicate of the form the keyword search builds ("t LIKE[c] %@ OR v LIKE[c] %@",
// parenthesised and joined by AND and OR) into a CLucene query. Each LIKE or MATCHES parses
// its argument with the query syntax over its field; an argument the syntax cannot take is
// searched as plain text instead.
namespace KTSearchQuery {
// Null when the predicate is malformed (with the reason in `error`) or leaves nothing to search.
std::unique_ptr<lucene::search::Query> translate(const QString &format, const QStringList &arguments,
                                                 lucene::analysis::Analyzer &analyzer, QString *error = nullptr);
}
