/*
 * Loads a view's content from a layout chosen by class and device once QML has finished creating
 * the view, then keeps that content at the view's size. componentComplete leads to _setup, which
 * creates the layout item, stores it in `content` and hands the item lists named by the layout to
 * the font setters. Those end in setFontNamed, which swaps the face of items that have a font.
 */
#include "KTBaseView.h"

#include "KTFonts.h"
#include "KTStoryboard.h"
#include "platform/KTIdiom.h"
#include "platform/KTLogging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>

namespace {
// Returns an empty list when the layout has no such list property, so a layout may leave it out;
// entries that are not items are skipped.
QList<QQuickItem *> itemsOf(QObject *layout, const char *property)
{
    QList<QQuickItem *> items;
    const QQmlListReference list(layout, property);
    for (qsizetype i = 0; list.isValid() && i < list.count(); ++i) {
        if (auto *item = qobject_cast<QQuickItem *>(list.at(i)))
            items.append(item);
    }
    return items;
}
}

KTBaseView::KTBaseView(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QString KTBaseView::layoutName() const
{
    const QString suffix = KTDeviceIdiom::current() == KTIdiom::Tablet ? QStringLiteral("_ipad") : QStringLiteral("_iphone");
    return QStringLiteral("%1%2").arg(QString::fromLatin1(metaObject()->className()), suffix);
}

void KTBaseView::componentComplete()
{
    QQuickItem::componentComplete();
    _setup();
}

void KTBaseView::_setup()
{
    auto *engine = qmlEngine(this);
    // Without a QML engine nothing can be created, and a view that already has content keeps it.
    if (!engine || content)
        return;
    const QString name = layoutName();
    QQmlComponent component(engine, QUrl(KTStoryboard::sceneUrl(name)));
    QObject *root = component.create(qmlContext(this));
    auto *layout = qobject_cast<QQuickItem *>(root);
    if (!layout) {
        qCCritical(lcScreens).noquote() << "layout" << name << "failed to load:" << component.errorString();
        // The root may exist without being a QQuickItem, so it is deleted here; deleting null does
        // nothing.
        delete root;
        return;
    }
    // The layout belongs to C++ and dies with this view, its QObject parent; the separate item
    // parent is what puts it in the scene.
    QQmlEngine::setObjectOwnership(layout, QQmlEngine::CppOwnership);
    layout->setParent(this);
    layout->setParentItem(this);
    layout->setPosition(QPointF());
    layout->setSize(size());
    content = layout;
    setViewsToMakeBold(itemsOf(layout, "viewsToMakeBold"));
    setViewsToMakeBlack(itemsOf(layout, "viewsToMakeBlack"));
    setViewsToMakeBook(itemsOf(layout, "viewsToMakeBook"));
    emit viewChanged();
}

void KTBaseView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The geometry can change before the layout is loaded; _setup applies the current size itself.
    if (content)
        content->setSize(newGeometry.size());
}

void KTBaseView::setFontNamed(const QString &name, const QList<QQuickItem *> &views)
{
    // Labels, buttons and text fields all carry a "font"; other views have none and stay as they are.
    for (auto *item : views) {
        // A null item gives an invalid QVariant, which fails the type check below and is skipped.
        const QVariant current = item ? item->property("font") : QVariant();
        if (current.metaType() != QMetaType::fromType<QFont>())
            continue;
        item->setProperty("font", KTFonts::named(name, current.value<QFont>()));
    }
}

void KTBaseView::setViewsToMakeBold(const QList<QQuickItem *> &views)
{
    setFontNamed(KTFonts::bold, views);
}

void KTBaseView::setViewsToMakeBlack(const QList<QQuickItem *> &views)
{
    setFontNamed(KTFonts::black, views);
}

void KTBaseView::setViewsToMakeBook(const QList<QQuickItem *> &views)
{
    setFontNamed(KTFonts::book, views);
}
