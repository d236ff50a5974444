/*
 * Runs a form's submission and its return key. submit() and submitAndCall() both go through the
 * virtual _submit(), which by default only runs _validate(), so a form overrides one or both of
 * these hooks to add its checks and its sending. The return key is read from the field's own
 * properties in the scene and either submits the form or moves on to the next field, which is
 * looked up by tag among this screen's child objects.
 */
#include "KTFormViewController.h"

#include "platform/KTIdiom.h"
#include "platform/KTLocalized.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTTextField.h"

#include <QPropertyAnimation>

KTFormViewController::KTFormViewController(QQuickItem *parent)
    : KTBaseViewController(parent)
{
}

void KTFormViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // A phone's keyboard covers half the form; a tablet's leaves it room.
    setAutoResizeOnKeyboard(KTDeviceIdiom::current() != KTIdiom::Tablet);
}

std::optional<KTFormError> KTFormViewController::_validate()
{
    return std::nullopt;
}

std::optional<KTFormError> KTFormViewController::_submit()
{
    return _validate();
}

void KTFormViewController::submit()
{
    submitAndCall(nullptr);
}

void KTFormViewController::submitAndCall(const Completion &done)
{
    // With no callback, as from submit(), the result goes nowhere, so an override of _submit()
    // that must show its error has to do so itself.
    const std::optional<KTFormError> result = _submit();
    if (done)
        done(result);
}

QQuickItem *KTFormViewController::viewWithTag(int tag) const
{
    const QList<QQuickItem *> items = findChildren<QQuickItem *>();
    for (QQuickItem *item : items) {
        // An item without the property gives an invalid QVariant, whose toInt() is 0; unchecked,
        // it would match a search for tag 0.
        const QVariant value = item->property("tag");
        if (value.isValid() && value.toInt() == tag)
            return item;
    }
    return nullptr;
}

bool KTFormViewController::textFieldShouldReturn(QQuickItem *field)
{
    if (!field)
        return true;
    const int returnKey = field->property("returnKey").toInt();
    if (returnKey == Qt::EnterKeyDone || returnKey == Qt::EnterKeySend) {
        submit();
        return true;
    }
    if (returnKey != Qt::EnterKeyNext)
        return true;
    // From tag 3 the search is for 4, so a gap in the tags ends the chain just as the last field
    // does.
    QQuickItem *next = viewWithTag(field->property("tag").toInt() + 1);
    if (!next) {
        field->setFocus(false);
        return true;
    }
    if (scroll) {
        const QPointF centre = field->mapToItem(scroll->property("contentItem").value<QQuickItem *>(),
                                                QPointF(field->width() / 2, field->height() / 2));
        auto *animation = new QPropertyAnimation(scroll, "contentY", scroll);
        animation->setDuration(kScrollAnimationMs);
        // This scrolls by the field being left: 40 high at y 300, its centre is 320, so contentY
        // goes to 280. Near the top the result could be negative and is held at 0.
        animation->setEndValue(std::max<qreal>(0, centre.y() - field->height()));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    next->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

QString KTFormViewController::fieldText(QQuickItem *field)
{
    return field ? KTTextField::of(field)->text() : QString();
}

void KTFormViewController::setFieldText(QQuickItem *field, const QString &text)
{
    if (field)
        KTTextField::of(field)->setText(text);
}

void KTFormViewController::showAlert(const QString &title, const QString &message)
{
    KTAlertView::show(this, title, message, KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "OK")));
}
