/*
 * Declares a button that draws itself and exposes its look as QML properties. A property write
 * goes to its setter, which stores the value and schedules paint(), while the notify signal lets
 * bindings follow. Mouse input comes in through the protected handlers and leaves as clicked().
 */
#pragma once

#include "utilities/KTGeneralUtilities.h"

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A button with a title and a border whose colour and width the layout sets.
class KTButton : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor NOTIFY titleColorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderChanged)
    Q_PROPERTY(float borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderChanged)

public:
    explicit KTButton(QQuickItem *parent = nullptr);

    QString title() const { return titleText; }
    void setTitle(const QString &title);
    QFont font() const { return titleFont; }
    void setFont(const QFont &font);
    QColor titleColor() const { return titleTextColor; }
    void setTitleColor(const QColor &color);
    QColor backgroundColor() const { return fill; }
    void setBackgroundColor(const QColor &color);

    QColor borderColor() const { return strokeColor; }
    void setBorderColor(const QColor &color);
    float borderWidth() const { return strokeWidth; }
    void setBorderWidth(float width);

    // Qt Quick may call this on its render thread while the main thread is blocked, so ask for a
    // repaint with update() instead of calling it.
    void paint(QPainter *painter) override;

signals:
    void titleChanged();
    void fontChanged();
    void titleColorChanged();
    void backgroundColorChanged();
    // The drawn border changed (`_updateBorder` ran).
    void borderChanged();
    // Emitted when the left button is released inside the bounds after a press on the button.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _updateBorder();

    QString titleText;
    QFont titleFont;
    QColor titleTextColor = KTGeneralUtilities::blueColor();
    QColor fill = Qt::transparent;
    // Invalid until set, and paint() then draws no border whatever the width.
    QColor strokeColor;
    // Zero also means no border, so a layout has to set both colour and width to get one.
    float strokeWidth = 0;
};
