/*
 * Builds a delivery row's title from two inputs that may arrive in either order, the day and the
 * delivery window. Both setters end in _updateLabel, which puts the title together from whatever
 * is set so far and signals only a real change. Hiding a row is separate state, undone when the
 * cell is reused.
 */
#include "KTDeliveryCell.h"

#include "account/KTDeliveryWindow.h"
#include "platform/KTClock.h"
#include "platform/KTLocalized.h"

KTDeliveryCell::KTDeliveryCell(QQuickItem *parent)
    : KTTableViewCell(parent)
{
}

void KTDeliveryCell::setDay(const QDateTime &day)
{
    // Relabels even for an equal day, since the word also depends on the current time.
    deliveryDay = day;
    _updateLabel();
}

void KTDeliveryCell::setDeliveryWindow(const std::shared_ptr<KTDeliveryWindow> &deliveryWindow)
{
    if (deliveryWindow == window)
        return;
    window = deliveryWindow;
    _updateLabel();
}

void KTDeliveryCell::setRowHidden(bool hidden)
{
    if (hidden == hiddenRow)
        return;
    hiddenRow = hidden;
    emit rowHiddenChanged();
}

QString KTDeliveryCell::radioImage() const
{
    return isSelected() ? QStringLiteral("radio_selected.png") : QStringLiteral("radio_unselected.png");
}

void KTDeliveryCell::prepareForReuse()
{
    KTTableViewCell::prepareForReuse();
    setRowHidden(false);
}

QDateTime KTDeliveryCell::dateWithYear(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

qint64 KTDeliveryCell::_daysBetweenDate(const QDateTime &first, const QDateTime &second)
{
    // Two UTC midnights shift alike in local time: at UTC-5, 10 and 11 March become the evenings
    // of 9 and 10 March, still one day apart.
    return first.toLocalTime().date().daysTo(second.toLocalTime().date());
}

// The word compares the device's local date of now with the row's UTC date, so a row built in
// the evening west of UTC, already tomorrow in UTC, reads "Tomorrow".
void KTDeliveryCell::_updateLabel()
{
    QString word = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Today"));
    if (deliveryDay) {
        const QDate rowDate = deliveryDay->toUTC().date();
        const QDate localToday = KTClock::now().toLocalTime().date();
        const QDateTime local = dateWithYear(localToday.year(), localToday.month(), localToday.day());
        const QDateTime row = dateWithYear(rowDate.year(), rowDate.month(), rowDate.day());
        if (_daysBetweenDate(local, row) != 0)
            word = KTLocalized::string(QT_TRANSLATE_NOOP("Savorlane", "Tomorrow"));
    }
    const QString description = window ? window->desc().value_or(QString()) : QString();
    const QString title = QStringLiteral("%1: %2").arg(word, description);
    if (title == shownTitle)
        return;
    shownTitle = title;
    emit titleChanged();
}
