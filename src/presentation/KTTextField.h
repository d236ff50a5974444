#pragma once

#include "KTTextFieldExtras.h"

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The styled text field of the forms, attached to a scene's TextField:
//     TextField { KTTextField.format: KTTextField.Phone }
// It gives the field its margins, border, font and colours (once the field and its style are
// complete, so the style's own bindings do not win), and routes every edit the user
// makes (typing, deleting, pasting, input-method commits) through the field's formatting
// operation, which rewrites the text; the raw edit never reaches the field.
class KTTextField : public QObject, public KTEditableText
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KTTextField is attached to a TextField")
    QML_ATTACHED(KTTextField)
    Q_PROPERTY(Format format READ format WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(QColor defaultTextColor READ defaultTextColor WRITE setDefaultTextColor NOTIFY defaultTextColorChanged)

public:
    enum Format { Plain, PostalCode, CcNumber, CcCvc, State, Phone, CcExpiration };
    Q_ENUM(Format)

    explicit KTTextField(QQuickItem *field);
    static KTTextField *qmlAttachedProperties(QObject *object);
    // The field's styling, creating it on first use.
    static KTTextField *of(QQuickItem *field);

    QQuickItem *field() const { return item; }
    Format format() const { return kind; }
    void setFormat(Format format);

    // Top, left, bottom and right margins between the field's bounds and its text.
    QMarginsF edgeInsets() const { return insets; }
    void setEdgeInsets(const QMarginsF &insets);
    QColor borderColor() const;
    void setBorderColor(const QColor &color);
    QColor defaultTextColor() const;
    void setDefaultTextColor(const QColor &color);

    QRectF textRectForBounds(const QRectF &bounds) const;
    QRectF editingRectForBounds(const QRectF &bounds) const;

    QString text() const override;
    void setText(const QString &text) override;
    // Hands one proposed edit to the field's operation; true when the raw edit may apply.
    bool shouldChangeCharacters(const QString &string, KTTextRange range);

signals:
    void formatChanged();
    void borderColorChanged();
    void defaultTextColorChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _setup();
    // Hands the margins, border, font and colours to the field and its background.
    void applyStyle();
    QObject *background() const;
    KTTextRange selection() const;
    bool handleKey(QKeyEvent *event);

    QPointer<QQuickItem> item;
    Format kind = Plain;
    QMarginsF insets;
    QColor border;
    QColor textColor;
    bool styled = false;
};
