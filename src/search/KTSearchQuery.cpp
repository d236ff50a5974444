/*
 * Reads a predicate by recursive descent and builds a CLucene query from it. The format is cut
 * into tokens first; orExpression(), andExpression() and primary() then consume them, and every
 * comparison takes the next argument in line. fieldQuery() gives the argument to the CLucene query
 * parser, or analyses it as plain words when its syntax would be misread. Throughout, a null query
 * means there is nothing to search, which is not an error.
 */
#include "KTSearchQuery.h"

#include <QRegularExpression>

#include <CLucene/index/Term.h>
#include <CLucene/search/ConstantScoreQuery.h>
#include <CLucene/search/PrefixQuery.h>

#include <optional>
#include <string>
#include <vector>

using lucene::search::BooleanClause;
using lucene::search::BooleanQuery;
using lucene::search::Query;
using QueryPtr = std::unique_ptr<Query>;

namespace {
// Our own predicates nest one level; anything deeper is not one of ours.
constexpr int kMaxDepth = 32;

// Prefix queries become constant-score filters: no clause limit for short prefixes, and no
// scoring, since results are sorted by the timestamp anyway.
class PrefixFilterParser : public lucene::queryParser::QueryParser
{
public:
    using QueryParser::QueryParser;

    // Prefix text does not pass through the analyzer, so it is lower-cased here to meet the
    // lower-cased terms of the index: "Tom*" looks for terms starting with "tom".
    Query *getPrefixQuery(const TCHAR *field, TCHAR *termText) override
    {
        // The throw is caught in fieldQuery(), which falls back to plain text.
        if (!termText || termText[0] == L'*')
            _CLTHROWA(CL_ERR_Parse, "a prefix cannot start with a wildcard");
        const std::wstring lower = QString::fromWCharArray(termText).toLower().toStdWString();
        auto *term = new lucene::index::Term(field, lower.c_str());
        auto *query = new lucene::search::ConstantScoreQuery(new lucene::search::PrefixFilter(term));
        // Gives up our own reference; the filter holds its own.
        _CLDECDELETE(term);
        return query;
    }
};

// A word taken literally: its analysed tokens, all of which must be there.
QueryPtr plainTextQuery(const std::wstring &field, const QString &value, lucene::analysis::Analyzer &analyzer)
{
    const std::wstring text = value.toStdWString();
    // The false tells the reader not to copy, so text has to outlive both the reader and the
    // stream on top of it.
    lucene::util::StringReader reader(text.c_str(), int32_t(text.size()), false);
    std::unique_ptr<lucene::analysis::TokenStream> stream(analyzer.tokenStream(field.c_str(), &reader));
    auto all = std::make_unique<BooleanQuery>();
    lucene::analysis::Token token;
    while (stream->next(&token)) {
        auto *term = new lucene::index::Term(field.c_str(), token.termBuffer());
        // The true hands the term query to the boolean query, which deletes it.
        all->add(new lucene::search::TermQuery(term), true, BooleanClause::MUST);
        _CLDECDELETE(term);
    }
    stream->close();
    // A value of nothing but stop words or punctuation yields no token and so no condition.
    if (all->getClauseCount() == 0)
        return nullptr;
    return all;
}

// Whether the query syntax would read more into the text than words and a closing "*". Such
// text goes straight to plain text: the parser leaks what it built when it gives up halfway.
bool needsPlainText(const QString &value)
{
    // A star passes only at the very end: "soup*" goes to the query parser, while "so*up", "*soup"
    // and "gluten-free" become plain text.
    static const QRegularExpression syntax(QStringLiteral(R"([+\-!(){}\[\]^"~?:\\/&|]|\*.|^\*)"));
    // Case matters, since the query syntax knows its operators in capitals: "NOT" and "NOT*" are
    // caught, "not" is an ordinary word.
    static const QRegularExpression operatorWord(QStringLiteral("^(AND|OR|NOT)\\*?$"));
    return value.trimmed().isEmpty() || syntax.match(value).hasMatch() || operatorWord.match(value).hasMatch();
}

QueryPtr fieldQuery(const QString &field, const QString &value, lucene::analysis::Analyzer &analyzer)
{
    const std::wstring name = field.toStdWString();
    const std::wstring text = value.toStdWString();
    if (needsPlainText(value))
        return plainTextQuery(name, value, analyzer);
    try {
        PrefixFilterParser parser(name.c_str(), &analyzer);
        QueryPtr query(parser.parse(text.c_str()));
        // Words that were all dropped in analysis can leave an empty boolean query. As a required
        // clause it would match no document and empty the whole result, so it becomes null and
        // drops out.
        if (auto *boolean = dynamic_cast<BooleanQuery *>(query.get()); boolean && boolean->getClauseCount() == 0)
            return nullptr;
        return query;
    } catch (CLuceneError &) {
        return plainTextQuery(name, value, analyzer);
    }
}

// Two failures are kept apart in the results: nullopt is a syntax error and ends the parse, while
// an optional holding null is a valid part with nothing to search. The arguments and the analyzer
// are held by reference and must outlive the parser.
class Parser
{
public:
    Parser(const QString &format, const QStringList &arguments, lucene::analysis::Analyzer &analyzer)
        : arguments(arguments)
        , analyzer(analyzer)
    {
        // The bracket suffix stays with its word, so "LIKE[c]" is one token. The final \S takes
        // any other character as a token of its own, so the grammar rejects it instead of it being
        // skipped.
        static const QRegularExpression token(QStringLiteral(R"(\s*(\(|\)|&&|\|\||%@|[A-Za-z_][A-Za-z0-9_]*(?:\[[a-z]*\])?|\S))"));
        qsizetype at = 0;
        while (at < format.size()) {
            const auto match = token.match(format, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            // Only trailing white space fails to match, and it ends the format.
            if (!match.hasMatch())
                break;
            if (!match.captured(1).isEmpty())
                tokens.append(match.captured(1));
            at = match.capturedEnd(0);
        }
    }

    std::optional<QueryPtr> parse(QString *error)
    {
        auto query = orExpression(0);
        // A complete expression with tokens left over is an error, as with a stray ")" at the end.
        if (query && position != tokens.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(tokens.value(position)));
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return std::nullopt;
        }
        return query ? std::move(*query) : nullptr;
    }

private:
    // Past the end this is an empty string, which matches no keyword and no field name.
    QString peek() const { return tokens.value(position); }
    bool accept(std::initializer_list<const char *> words)
    {
        for (const char *word : words) {
            if (peek().compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                ++position;
                return true;
            }
        }
        return false;
    }
    std::nullopt_t fail(const QString &reason)
    {
        if (failure.isEmpty())
            failure = reason;
        return std::nullopt;
    }

    // Parts that leave nothing to search drop out; a combination of nothing is nothing.
    static QueryPtr combine(std::vector<QueryPtr> parts, BooleanClause::Occur occur)
    {
        std::erase(parts, nullptr);
        if (parts.empty())
            return nullptr;
        // A lone part is returned as it is, without a boolean query around it.
        if (parts.size() == 1)
            return std::move(parts.front());
        auto combined = std::make_unique<BooleanQuery>();
        for (auto &part : parts)
            combined->add(part.release(), true, occur);
        return combined;
    }

    // AND is read one level further down and so binds tighter: A OR B AND C means A OR (B AND C).
    std::optional<QueryPtr> orExpression(int depth)
    {
        std::vector<QueryPtr> parts;
        do {
            auto part = andExpression(depth);
            if (!part)
                return std::nullopt;
            parts.push_back(std::move(*part));
        } while (accept({"OR", "||"}));
        return combine(std::move(parts), BooleanClause::SHOULD);
    }

    std::optional<QueryPtr> andExpression(int depth)
    {
        std::vector<QueryPtr> parts;
        do {
            auto part = primary(depth);
            if (!part)
                return std::nullopt;
            parts.push_back(std::move(*part));
        } while (accept({"AND", "&&"}));
        return combine(std::move(parts), BooleanClause::MUST);
    }

    std::optional<QueryPtr> primary(int depth)
    {
        // Depth grows by one per parenthesis, so 32 nested ones pass and the 33rd fails, which
        // bounds the recursion.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        if (accept({"("})) {
            auto inner = orExpression(depth + 1);
            if (!inner)
                return std::nullopt;
            if (!accept({")"}))
                return fail(QStringLiteral("missing \")\""));
            return inner;
        }
        const QString field = peek();
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!identifier.match(field).hasMatch())
            return fail(QStringLiteral("expected a field, found \"%1\"").arg(field));
        ++position;
        // The spellings are treated alike; what matches is decided by the argument and the
        // analyzer.
        if (!accept({"LIKE", "LIKE[c]", "LIKE[cd]", "MATCHES", "MATCHES[c]", "MATCHES[cd]"}))
            return fail(QStringLiteral("expected LIKE or MATCHES after %1").arg(field));
        if (!accept({"%@"}))
            return fail(QStringLiteral("expected %@ after the comparison on %1").arg(field));
        if (nextArgument >= arguments.size())
            return fail(QStringLiteral("too few arguments"));
        // Arguments go to the placeholders from left to right; any left over are ignored.
        return fieldQuery(field, arguments.at(nextArgument++), analyzer);
    }

    QStringList tokens;
    qsizetype position = 0;
    const QStringList &arguments;
    qsizetype nextArgument = 0;
    lucene::analysis::Analyzer &analyzer;
    QString failure;
};
}

std::unique_ptr<lucene::search::Query> KTSearchQuery::translate(const QString &format, const QStringList &arguments,
                                                                lucene::analysis::Analyzer &analyzer, QString *error)
{
    // Both outcomes without a query become null here; error is written for a malformed predicate
    // only.
    auto query = Parser(format, arguments, analyzer).parse(error);
    return query ? std::move(*query) : nullptr;
}
