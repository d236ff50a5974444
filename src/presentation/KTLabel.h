/*
 * Declares a painted text item for QML, with font, colour, alignment and a margin on each side.
 * Property writes and the invokable shortcuts end in the same setters, which repaint and notify;
 * paint() then hands the item's bounds to drawTextInRect(), which shrinks them through textRect()
 * before drawing.
 */
#pragma once

#include "utilities/KTGeneralUtilities.h"

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A label whose text keeps inner margins from its edges.
class KTLabel : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(float topInset READ topInset WRITE setTopInset NOTIFY insetsChanged)
    Q_PROPERTY(float leftInset READ leftInset WRITE setLeftInset NOTIFY insetsChanged)
    Q_PROPERTY(float bottomInset READ bottomInset WRITE setBottomInset NOTIFY insetsChanged)
    Q_PROPERTY(float rightInset READ rightInset WRITE setRightInset NOTIFY insetsChanged)

public:
    explicit KTLabel(QQuickItem *parent = nullptr);

    QString text() const { return labelText; }
    void setText(const QString &text);
    QFont font() const { return labelFont; }
    void setFont(const QFont &font);
    QColor color() const { return textColor; }
    void setColor(const QColor &color);
    // Holds Qt alignment flags as a plain int, which can be combined with text flags when drawing.
    int alignment() const { return textAlignment; }
    void setAlignment(int alignment);

    float topInset() const { return top; }
    float leftInset() const { return left; }
    float bottomInset() const { return bottom; }
    float rightInset() const { return right; }
    void setTopInset(float inset);
    void setLeftInset(float inset);
    void setBottomInset(float inset);
    void setRightInset(float inset);
    // Sets all four margins to one value; the next two set only the left and right, or the top and
    // bottom.
    Q_INVOKABLE void setInsets(float inset);
    Q_INVOKABLE void setHorizontalInsets(float inset);
    Q_INVOKABLE void setVerticalInsets(float inset);

    // Where the text goes inside `rect`: the rectangle less the four insets.
    QRectF textRect(const QRectF &rect) const;
    // Takes the outer rectangle: the margins are subtracted inside, so a caller must not subtract
    // them beforehand.
    void drawTextInRect(QPainter *painter, const QRectF &rect);
    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void alignmentChanged();
    // Shared by the four margin properties, so bindings on any of them are evaluated again when
    // one changes.
    void insetsChanged();

private:
    // `inset` must refer to one of the four margin members below, as it is overwritten in place.
    void setInset(float &inset, float value);

    QString labelText;
    QFont labelFont;
    QColor textColor = KTGeneralUtilities::textColor();
    // Word wrapping is not part of this value; it is added at drawing time.
    int textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Margins in item coordinates, all zero at first, so text may use the whole item.
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};
