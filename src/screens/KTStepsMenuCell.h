/*
 * Declares a steps panel row whose number, text and highlight item are exposed to QML. The
 * highlighted state is kept apart from the item that displays it, so it can be set before the item
 * exists.
 */
#pragma once

#include "presentation/KTTableView.h"
#include "presentation/KTTableViewCell.h"

#include <QPointer>

// A row of the steps panel: the step's number and text, and behind them the highlight that
// marks the player's current step.
class KTStepsMenuCell : public KTTableViewCell
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stepNumber READ stepNumber NOTIFY stepNumberChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepTextChanged)
    Q_PROPERTY(QQuickItem *backgroundImageView READ backgroundImageView WRITE setBackgroundImageView NOTIFY backgroundImageViewChanged)

public:
    explicit KTStepsMenuCell(QQuickItem *parent = nullptr);

    QString stepNumber() const { return number; }
    void setStepNumber(const QString &stepNumber);
    QString stepText() const { return text; }
    void setStepText(const QString &stepText);

    QQuickItem *backgroundImageView() const { return highlight; }
    void setBackgroundImageView(QQuickItem *view);
    bool isHighlighted() const { return highlighted; }
    // Set from C++; it is not a QML property and sends no signal, because the cell shows or hides
    // the item itself.
    void setHighlighted(bool highlighted);

signals:
    void stepNumberChanged();
    void stepTextChanged();
    void backgroundImageViewChanged();

private:
    void showHighlight();

    QString number;
    QString text;
    // Becomes null by itself if the item is destroyed before the cell.
    QPointer<QQuickItem> highlight;
    bool highlighted = false;
};
