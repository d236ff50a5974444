#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

struct KTEntityDescription;

// A fetch predicate in the format-string style the catalogue uses: comparisons of a key
// (%K) with a value (%@, a number, nil or NULL) by =, == or !=, or membership by IN,
// joined by AND. Keys must be attributes of the entity; values are always bound parameters.
class KTPredicate
{
public:
    enum class Op { Equal, NotEqual, In };
    struct Comparison {
        QString key;
        Op op;
        QVariant value;      // invalid for nil
        QVariantList values; // for In
    };

    // Nothing, with the reason in `error`, when the text is not of a supported form.
    static std::optional<KTPredicate> parse(const QString &format, const QVariantList &arguments,
                                            QString *error = nullptr);

    const std::vector<Comparison> &comparisons() const { return terms; }

    // The SQL condition with "?" placeholders and the values to bind, in order; nothing when a
    // key is not an attribute of the entity.
    std::optional<QString> toSql(const KTEntityDescription &entity, QVariantList &bindings) const;
    // The same test against values in memory (read by key).
    bool evaluate(const std::function<QVariant(const QString &key)> &valueOf) const;

private:
    std::vector<Comparison> terms;
};
