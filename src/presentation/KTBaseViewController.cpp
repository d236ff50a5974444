#include "KTBaseViewController.h"

#include "KTMainNavController.h"

KTBaseViewController::KTBaseViewController(QQuickItem *parent)
    : QQuickItem(parent)
{
}

KTMainNavController *KTBaseViewController::navigationController() const
{
    return qobject_cast<KTMainNavController *>(parentItem());
}

void KTBaseViewController::viewWillAppear(bool)
{
}

void KTBaseViewController::viewDidAppear(bool)
{
}

void KTBaseViewController::viewWillDisappear(bool)
{
}
