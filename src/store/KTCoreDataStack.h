#pragma once

#include <QString>

#include <functional>
#include <memory>

class KTManagedObjectContext;
class KTPersistentStore;

// The object-store helper: the store with its root saving context, the main-queue default
// context, private contexts and background saves.
namespace KTCoreDataStack {
// Opens the store file; a file that cannot be opened (damaged, or from a newer version) is
// moved aside and a new store is created. False when even that fails.
bool setup(const QString &storePath);
void cleanUp();
bool isSetUp();

KTPersistentStore &rootSavingContext();
KTManagedObjectContext &defaultContext();
std::unique_ptr<KTManagedObjectContext> newPrivateContext();

// Runs the block in a new private context on its own queue, saves it through to the store,
// then calls the completion on the main queue with the outcome.
void saveWithBlock(std::function<void(KTManagedObjectContext &)> block,
                   std::function<void(bool saved, const QString &error)> completion);
}
