/*
 * Owns the process's single store and its main-queue context, both created by setup and destroyed
 * by cleanUp. Changes flow from a private context's save to the store, whose listener hands the
 * changed ids to the main context on the main queue. The accessors need a stack, so setup must
 * have returned true before they are called.
 */
#include "KTCoreDataStack.h"

#include "KTManagedObjectContext.h"
#include "KTPersistentStore.h"
#include "platform/KTLogging.h"

#include <QDateTime>
#include <QFile>

namespace {
struct Stack {
    // Members are destroyed in reverse order, so the context goes before the store it was built
    // on.
    std::unique_ptr<KTPersistentStore> store;
    std::unique_ptr<KTManagedObjectContext> main;
};
Stack *stack = nullptr;

std::unique_ptr<KTPersistentStore> openOrReplace(const QString &path)
{
    QString error;
    if (auto store = KTPersistentStore::open(path, &error))
        return store;
    // The catalogue can be fetched again; a store we cannot use is kept aside, never deleted.
    const QString aside = path + QStringLiteral(".unusable-") + QString::number(QDateTime::currentSecsSinceEpoch());
    qCCritical(lcData).noquote() << error << "- moving it to" << aside << "and starting a new store";
    // In SQLite the -wal and -shm files belong to the database beside them; left behind, they
    // would be taken for the new store's.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(path + suffix, aside + suffix);
    return KTPersistentStore::open(path, &error);
}
}

bool KTCoreDataStack::setup(const QString &storePath)
{
    if (stack)
        return true;
    auto store = openOrReplace(storePath);
    if (!store)
        return false;
    stack = new Stack{std::move(store), nullptr};
    stack->main = std::make_unique<KTManagedObjectContext>(*stack->store, KTManagedObjectContext::Concurrency::Main);
    // What other contexts save reaches the default context on the main queue.
    stack->store->setSaveListener([main = stack->main.get()](const QList<KTObjectID> &updated,
                                                             const QList<KTObjectID> &deleted, const void *origin) {
        // The main context already holds what it saved itself.
        if (origin == main)
            return;
        // The stack is looked up again when the block runs, because cleanUp may have come in
        // between.
        KTDispatch::mainAsync([updated, deleted] {
            if (stack)
                stack->main->mergeChanges(updated, deleted);
        });
    });
    return true;
}

void KTCoreDataStack::cleanUp()
{
    if (!stack)
        return;
    // The pointer is cleared first, so isSetUp already answers false while the destructors run.
    delete std::exchange(stack, nullptr);
}

bool KTCoreDataStack::isSetUp()
{
    return stack != nullptr;
}

KTPersistentStore &KTCoreDataStack::rootSavingContext()
{
    return *stack->store;
}

KTManagedObjectContext &KTCoreDataStack::defaultContext()
{
    return *stack->main;
}

std::unique_ptr<KTManagedObjectContext> KTCoreDataStack::newPrivateContext()
{
    return std::make_unique<KTManagedObjectContext>(*stack->store, KTManagedObjectContext::Concurrency::Private);
}

void KTCoreDataStack::saveWithBlock(std::function<void(KTManagedObjectContext &)> block,
                                    std::function<void(bool, const QString &)> completion)
{
    std::shared_ptr<KTManagedObjectContext> context = newPrivateContext();
    // The context's queue cannot destroy the context itself: the main queue does, afterwards.
    context->perform([context, block = std::move(block), completion = std::move(completion)]() mutable {
        block(*context);
        QString error;
        const bool saved = context->save(&error);
        // Moving the pointer out leaves this block without a reference, and the reset lets go of
        // the context before the completion runs.
        KTDispatch::mainAsync([context = std::move(context), completion = std::move(completion), saved, error]() mutable {
            context.reset();
            if (completion)
                completion(saved, error);
        });
    });
}

KTManagedObjectContext &KTDefaultContext()
{
    return KTCoreDataStack::defaultContext();
}
