#pragma once

#include "KTBaseViewController.h"

#include <QPointer>

class KTPopoverController;

// The base of the screens shown in a popover: it knows the screen that opened it and the
// popover that shows it, and can close that popover.
class KTPopoverContentController : public KTBaseViewController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KTPopoverContentController(QQuickItem *parent = nullptr);

    // Closes the popover, animated; nothing when the screen is not in one.
    Q_INVOKABLE void hide();

    // The size a popover segue gives the popover; when empty, the size the scene gives itself.
    QSizeF preferredContentSize() const { return preferredSize; }
    void setPreferredContentSize(const QSizeF &size) { preferredSize = size; }

    QPointer<QQuickItem> delegate;
    QPointer<KTPopoverController> popover;

private:
    QSizeF preferredSize;
};
