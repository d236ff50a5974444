/*
 * Builds an alert dialog with a controller object behind it and keeps the unanswered ones in a
 * process-wide list. The scene receives the controller as a property, and a press reaches
 * _onButtonPress, which retires the alert before it runs the completion.
 */
#include "KTAlertView.h"

#include "KTSceneObject.h"
#include "platform/KTLogging.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Weak pointers, because an alert destroyed along with its window leaves its entry behind as null;
// openAlerts skips those.
QList<QPointer<KTAlertView>> &openList()
{
    static QList<QPointer<KTAlertView>> alerts;
    return alerts;
}
}

KTAlertView::KTAlertView(QObject *owner, Content content, Completion done)
    : QObject(owner)
    , shown(std::move(content))
    , completion(std::move(done))
{
}

KTAlertView *KTAlertView::show(QQuickItem *context, const Content &content, Completion done)
{
    // The controller is owned by the window's content item, so it outlives the item passed as
    // context.
    QQuickItem *windowItem = context && context->window() ? context->window()->contentItem() : nullptr;
    if (!windowItem || content.buttons.isEmpty()) {
        qCWarning(lcScreens).noquote() << "alert" << content.title << "needs a window and at least one button";
        return nullptr;
    }
    auto *alert = new KTAlertView(windowItem, content, std::move(done));
    alert->dialog = KTSceneObject::create(context, QStringLiteral("KTAlertView"), alert,
                                          {{QStringLiteral("parent"), QVariant::fromValue(windowItem)},
                                           {QStringLiteral("controller"), QVariant::fromValue<QObject *>(alert)},
                                           {QStringLiteral("title"), content.title},
                                           {QStringLiteral("message"), content.message},
                                           {QStringLiteral("buttonTitles"), content.buttons},
                                           {QStringLiteral("hasTextField"), content.textField}});
    if (!alert->dialog) {
        delete alert;
        return nullptr;
    }
    // Listed only once the dialog exists, so a scene that fails to load leaves no entry.
    openList().append(alert);
    QMetaObject::invokeMethod(alert->dialog, "open");
    return alert;
}

KTAlertView *KTAlertView::show(QQuickItem *context, const QString &title, const QString &message, const QString &button)
{
    return show(context, Content{title, message, {button}, false}, nullptr);
}

QList<KTAlertView *> KTAlertView::openAlerts()
{
    QList<KTAlertView *> alerts;
    for (const auto &alert : openList()) {
        if (alert && !alert->answered)
            alerts.append(alert);
    }
    return alerts;
}

QString KTAlertView::text() const
{
    return dialog ? dialog->property("fieldText").toString() : QString();
}

void KTAlertView::setText(const QString &text)
{
    if (dialog)
        dialog->setProperty("fieldText", text);
}

void KTAlertView::_onButtonPress(int index)
{
    // With two buttons, 0 and 1 are accepted while -1 and 2 are ignored.
    if (answered || index < 0 || index >= shown.buttons.size())
        return;
    // Set before the dialog closes, so a second press during the closing cannot run the completion
    // again.
    answered = true;
    // Read while the dialog still exists; text() is empty without one.
    const QString fieldText = text();
    openList().removeAll(this);
    if (dialog) {
        connect(dialog, SIGNAL(closed()), this, SLOT(deleteLater()));
        QMetaObject::invokeMethod(dialog, "close");
    } else {
        deleteLater();
    }
    // The completion may show the next alert; this one is already off the list.
    if (completion)
        completion(index, fieldText);
}
