#pragma once

#include "KTPopoverContentController.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

class QQuickItem;

// A small screen shown beside the view that opened it, in the window's overlay layer. It owns
// its content screen, tells it when it appears and disappears, and deletes itself once closed
// (by `dismiss` or by a press outside it).
class KTPopoverController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFadeMs = 200;

    // Builds the content from the scene named `identifier` and shows it below `anchor`; null
    // when the scene does not load or is no popover content.
    static KTPopoverController *present(const QString &identifier, QQuickItem *anchor, const QSizeF &size);
    // Shows a content screen built already (by a popover segue); it is deleted when it cannot be
    // shown.
    static KTPopoverController *present(KTPopoverContentController *content, QQuickItem *anchor, const QSizeF &size);
    // The popovers on screen, oldest first.
    static QList<KTPopoverController *> openPopovers();
    ~KTPopoverController() override;

    KTPopoverContentController *content() const { return contentScreen; }
    bool isOpen() const;
    void dismiss(bool animated);

signals:
    void dismissed();

private:
    explicit KTPopoverController(QObject *owner);
    void closed();

    QPointer<KTPopoverContentController> contentScreen;
    QPointer<QObject> popup;
    bool closing = false;
};
