/*
 * Turns a format string and its arguments into a list of comparisons, then applies them in two
 * ways: as an SQL condition for the store, or directly to values in memory. parse() builds the
 * terms, and neither toSql() nor evaluate() changes them, so one predicate can serve both. The two
 * have to agree on nil, text and dates, so a change to how one treats a value belongs in the other
 * as well.
 */
#include "KTPredicate.h"

#include "KTEntityDescription.h"
#include "KTStoreText.h"
#include "KTStoreValues.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
using KTStoreValues::isNil;
using KTStoreValues::isNumber;


// Equality as the store compares values: numbers numerically (booleans as 0 and 1), dates by
// instant, texts exactly; nil equals nothing.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Nil is ruled out first, so a caller looking for nil tests isNil() itself, as evaluate()
    // does.
    if (isNil(a) || isNil(b))
        return false;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return false;
}

// Dates are bound as milliseconds since the epoch, the form KTSqliteStatement::bind() also writes,
// so SQL compares integers.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toMSecsSinceEpoch();
    return value;
}

// A column name cannot be a bound parameter and goes into the SQL text, so toSql() first looks the
// key up among the entity's attributes.
QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}
}

// Arguments are used up from left to right, key before value: "%K = %@ AND %K IN %@" takes key,
// value, key, list, while "%K = nil AND %K = 2" takes two keys only. An empty format still yields
// one empty term, which does not match, and so fails.
std::optional<KTPredicate> KTPredicate::parse(const QString &format, const QVariantList &arguments, QString *error)
{
    const auto fail = [&](const QString &reason) -> std::optional<KTPredicate> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Group 2 is the operator and group 3 the operand. The anchors make the whole term match, so
    // "%K = 1 OR %K = 2" is refused, not cut short.
    static const QRegularExpression termPattern(
        QStringLiteral(R"(^\s*(%K)\s*(==|=|!=|IN)\s*(%@|nil|NULL|-?\d+(?:\.\d+)?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andPattern(QStringLiteral(R"(\s+AND\s+)"), QRegularExpression::CaseInsensitiveOption);

    KTPredicate predicate;
    qsizetype next = 0;
    const auto argument = [&]() -> std::optional<QVariant> {
        if (next >= arguments.size())
            return std::nullopt;
        return arguments.at(next++);
    };
    for (const QString &text : format.split(andPattern)) {
        const auto match = termPattern.match(text);
        if (!match.hasMatch())
            return fail(QStringLiteral("unsupported predicate term \"%1\"").arg(text));
        const auto key = argument();
        if (!key || key->typeId() != QMetaType::QString)
            return fail(QStringLiteral("%K needs a key name argument"));
        Comparison term{key->toString(), Op::Equal, {}, {}};
        const QString op = match.captured(2).toUpper();
        term.op = op == QLatin1String("IN") ? Op::In : op == QLatin1String("!=") ? Op::NotEqual : Op::Equal;
        const QString operand = match.captured(3);
        if (operand == QLatin1String("%@")) {
            const auto value = argument();
            if (!value)
                return fail(QStringLiteral("%@ has no argument"));
            if (term.op == Op::In) {
                if (value->typeId() != QMetaType::QVariantList && value->typeId() != QMetaType::QStringList)
                    return fail(QStringLiteral("IN needs a list argument"));
                // Text is normalized as stored text is; otherwise a value holding a lone surrogate
                // would not equal its stored form.
                for (const QVariant &item : value->toList())
                    term.values.append(item.typeId() == QMetaType::QString ? QVariant(KTStoreText::normalized(item.toString())) : item);
            } else {
                term.value = value->typeId() == QMetaType::QString ? QVariant(KTStoreText::normalized(value->toString())) : *value;
            }
        } else if (term.op == Op::In) {
            return fail(QStringLiteral("IN needs a list argument"));
        } else if (operand.compare(QLatin1String("nil"), Qt::CaseInsensitive) != 0
                   && operand.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
            term.value = operand.contains(QLatin1Char('.')) ? QVariant(operand.toDouble()) : QVariant(operand.toLongLong());
        }
        predicate.terms.push_back(term);
    }
    if (next != arguments.size())
        return fail(QStringLiteral("more arguments than placeholders"));
    return predicate;
}

// Values are appended to bindings in the order of their marks, after whatever it already holds.
// When a later key is unknown, values of earlier terms are already in it.
std::optional<QString> KTPredicate::toSql(const KTEntityDescription &entity, QVariantList &bindings) const
{
    QStringList parts;
    for (const auto &term : terms) {
        if (!entity.attribute(term.key))
            return std::nullopt;
        const QString column = quoted(term.key);
        if (term.op == Op::In) {
            if (term.values.isEmpty()) {
                // Nothing is in an empty list, so the term is constantly false, as std::any_of
                // makes it in evaluate().
                parts.append(QStringLiteral("0"));
                continue;
            }
            QStringList marks;
            for (const QVariant &value : term.values) {
                marks.append(QStringLiteral("?"));
                bindings.append(bindable(value));
            }
            parts.append(column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            continue;
        }
        // In SQL, = and != against NULL give NULL, not true, so nil needs its own operators.
        if (isNil(term.value)) {
            parts.append(column + (term.op == Op::Equal ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL")));
            continue;
        }
        bindings.append(bindable(term.value));
        // A missing value differs from every value, as it does in memory.
        parts.append(term.op == Op::Equal ? QString(column + QStringLiteral(" = ?"))
                                          : QString(QLatin1Char('(') + column + QStringLiteral(" IS NULL OR ") + column + QStringLiteral(" != ?)")));
    }
    return parts.isEmpty() ? QStringLiteral("1") : parts.join(QStringLiteral(" AND "));
}

bool KTPredicate::evaluate(const std::function<QVariant(const QString &key)> &valueOf) const
{
    for (const auto &term : terms) {
        const QVariant actual = valueOf(term.key);
        bool holds = false;
        switch (term.op) {
        case Op::In:
            holds = std::any_of(term.values.begin(), term.values.end(), [&](const QVariant &v) { return sameValue(actual, v); });
            break;
        case Op::Equal:
            holds = isNil(term.value) ? isNil(actual) : sameValue(actual, term.value);
            break;
        case Op::NotEqual:
            // A nil actual value passes != against a non-nil one, because sameValue() is false for
            // it; the IS NULL branch in toSql() mirrors this.
            holds = isNil(term.value) ? !isNil(actual) : !sameValue(actual, term.value);
            break;
        }
        if (!holds)
            return false;
    }
    return true;
}
