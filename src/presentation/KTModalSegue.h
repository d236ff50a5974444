#pragma once

#include <QPointer>
#include <QString>

class KTBaseViewController;
class KTModalViewController;

// Brings a panel in over the screen it starts from: the panel rests just below the source's
// view, becomes its child and slides up.
class KTModalSegue
{
public:
    KTModalSegue(QString identifier, KTBaseViewController *source, KTModalViewController *destination);

    QString identifier() const { return name; }
    void perform();

private:
    QString name;
    QPointer<KTBaseViewController> source;
    QPointer<KTModalViewController> destination;
};
