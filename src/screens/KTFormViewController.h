#pragma once

#include "presentation/KTBaseViewController.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// Why a form cannot go on: the failing field's tag and the alert's title and message.
struct KTFormError {
    int code = 0;
    QString title;
    QString message;
};

// The base of the checkout forms: the check-and-submit protocol and the return key moving
// the focus from field to field in their tags' order. Fields carry `tag` and `returnKey`
// (a Qt::EnterKeyType) as properties in the scene.
class KTFormViewController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *scrollView MEMBER scroll NOTIFY outletsChanged)
    Q_PROPERTY(bool isValid READ isValid)

public:
    using Completion = std::function<void(const std::optional<KTFormError> &error)>;
    static constexpr int kScrollAnimationMs = 250;

    explicit KTFormViewController(QQuickItem *parent = nullptr);

    virtual std::optional<KTFormError> _validate();
    bool isValid() { return !_validate().has_value(); }
    virtual std::optional<KTFormError> _submit();
    Q_INVOKABLE void submit();
    void submitAndCall(const Completion &done);

    // Next moves to the field tagged one higher (or closes the keyboard after the last);
    // Done and Send submit. Always true.
    Q_INVOKABLE bool textFieldShouldReturn(QQuickItem *field);

    void viewDidLoad() override;

signals:
    void outletsChanged();

protected:
    static QString fieldText(QQuickItem *field);
    static void setFieldText(QQuickItem *field, const QString &text);
    QQuickItem *viewWithTag(int tag) const;
    void showAlert(const QString &title, const QString &message);

    QQuickItem *scroll = nullptr;
};
