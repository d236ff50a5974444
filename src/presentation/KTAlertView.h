#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QQuickItem;

// An alert over the whole window: a title, a message, one or more buttons and optionally a
// text field. A press closes it and reports the button's index and the field's text once.
class KTAlertView : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(int buttonIndex, const QString &text)>;

    struct Content {
        QString title;
        QString message;
        QStringList buttons;
        bool textField = false;
    };

    // Shown in the window of `context`. Null when there is no button to close it with or the
    // scene does not load. The completion may be empty.
    static KTAlertView *show(QQuickItem *context, const Content &content, Completion done);
    // An alert with one button, the way failures are reported to the user.
    static KTAlertView *show(QQuickItem *context, const QString &title, const QString &message, const QString &button);
    // The alerts on screen, oldest first.
    static QList<KTAlertView *> openAlerts();

    const Content &content() const { return shown; }
    QString text() const;
    void setText(const QString &text);

    // The action of the button at `index`; presses after the first, and out-of-range
    // indexes, do nothing.
    Q_INVOKABLE void _onButtonPress(int index);

private:
    KTAlertView(QObject *owner, Content content, Completion done);

    Content shown;
    Completion completion;
    QPointer<QObject> dialog;
    bool answered = false;
};
