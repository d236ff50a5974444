#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class KTBaseViewController;

// A segue a scene declares for its screen: the identifier the screen performs it by, the scene
// it builds as the destination and how that destination is shown. Embeddings are declared by
// a KTContainerView instead, since they need a place in the layout.
class KTSegue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY destinationChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)

public:
    enum Kind {
        Push,     // onto the navigation stack holding the source
        Modal,    // a KTModalViewController sliding up over the source
        Popover,  // a KTPopoverContentController beside the sender
        Embed,    // a child screen in a container of the source's scene
    };
    Q_ENUM(Kind)

    explicit KTSegue(QObject *parent = nullptr);

    QString identifier() const { return name; }
    void setIdentifier(const QString &identifier);
    QString destination() const { return scene; }
    void setDestination(const QString &destination);
    Kind kind() const { return presentation; }
    void setKind(Kind kind);

    // What a control wired to this segue does: the screen is asked first, then the segue runs.
    // False when the screen refused it or it could not run.
    Q_INVOKABLE bool trigger(QObject *sender = nullptr);

    // The screen whose scene declares `object`: its nearest screen ancestor.
    static KTBaseViewController *owningScreen(const QObject *object);

signals:
    void identifierChanged();
    void destinationChanged();
    void kindChanged();

private:
    QString name;
    QString scene;
    Kind presentation = Push;
};
