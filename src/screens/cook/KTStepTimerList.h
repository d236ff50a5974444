#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>

class KTNotificationObserver;

// The running step timers as a list shows them: each one's label, the time left ("9:58"),
// counting down, and its cancel button's spoken name. It is made only where a list shows, and
// counts down only while timers run.
class KTStepTimerList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Rows of {id, label, remaining, spoken, cancelName}, the timer ending first first.
    Q_PROPERTY(QVariantList timers READ timers NOTIFY timersChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY timersChanged)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    static constexpr int kTickMs = 250;

    explicit KTStepTimerList(QObject *parent = nullptr);

    QVariantList timers() const { return rows; }
    bool isRunning() const { return !rows.isEmpty(); }
    QString title() const;

    Q_INVOKABLE void cancel(int id);

signals:
    void timersChanged();

private:
    void refresh();

    KTNotificationObserver *observer;
    QTimer tick;
    QVariantList rows;
};
