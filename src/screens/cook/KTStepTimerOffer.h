#pragma once

#include "screens/KTStepByStepCell.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <chrono>
#include <optional>

// The timer a step page offers when its text names a time: the button's title ("Timer 10:00")
// and spoken name, and the start of the timer in the application's book. The opening step,
// which shows the recipe's name, offers none.
class KTStepTimerOffer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KTStepByStepCell *cell READ cell WRITE setCell NOTIFY offerChanged)
    Q_PROPERTY(bool available READ isAvailable NOTIFY offerChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY offerChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY offerChanged)

public:
    explicit KTStepTimerOffer(QObject *parent = nullptr);

    KTStepByStepCell *cell() const { return _cell; }
    void setCell(KTStepByStepCell *cell);
    bool isAvailable() const { return duration.has_value(); }
    QString buttonText() const;
    QString accessibleName() const;

    // Starts the step's timer; gives its id, or 0 when the step offers none.
    Q_INVOKABLE int start();

signals:
    void offerChanged();

private:
    void read();

    QPointer<KTStepByStepCell> _cell;
    std::optional<std::chrono::seconds> duration;
    QString recipeName;
    int stepNumber = 0;
};
