#pragma once

#include "KTFormViewController.h"

#include <QVariantMap>

class KTAddress;

// A form with a name and a postal address, as the shipping and billing forms both have: the
// fields the scene gives, their labels, and the copy between them and a KTAddress.
class KTAddressFormViewController : public KTFormViewController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *first MEMBER firstField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *last MEMBER lastField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *street MEMBER streetField NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *street2 MEMBER street2Field NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *city MEMBER cityField NOTIFY fieldsChanged)
    // Not `state`: that name is every item's own state in QML.
    Q_PROPERTY(QQuickItem *stateField MEMBER stateInput NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *zip READ zip WRITE setZip NOTIFY fieldsChanged)
    Q_PROPERTY(QQuickItem *phone MEMBER phoneField NOTIFY fieldsChanged)

public:
    explicit KTAddressFormViewController(QQuickItem *parent = nullptr);

    QQuickItem *zip() const { return zipField; }
    void setZip(QQuickItem *field);

signals:
    void fieldsChanged();

protected:
    // The labels of the name and address fields and of the Next button, as the scenes name them.
    static QVariantMap addressTexts();
    // Street to phone from the address; the names are left to the form, which may show others.
    void showAddress(const KTAddress &address);
    // The names and the address as the fields hold them.
    void readAddress(KTAddress &address) const;
    // The scene gave another postal-code field; `previous` may be null.
    virtual void zipFieldReplaced(QQuickItem *previous);

    QQuickItem *firstField = nullptr;
    QQuickItem *lastField = nullptr;
    QQuickItem *streetField = nullptr;
    QQuickItem *street2Field = nullptr;
    QQuickItem *cityField = nullptr;
    QQuickItem *stateInput = nullptr;
    QQuickItem *zipField = nullptr;
    QQuickItem *phoneField = nullptr;
};
