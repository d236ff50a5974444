#pragma once

#include "DevServer.h"
#include "SampleCatalogueImport.h"
#include "spin_until.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "model/KTRecipe.h"
#include "platform/KTDeviceOrientation.h"
#include "platform/KTIdiom.h"
#include "server/KTServerDataManager.h"

#include <cstdio>
#include <functional>
#include <memory>

// What the class player's benchmarks run over, once `server` (the development service, started
// in a data root of the benchmark's own) answers: the app's managers, the phone idiom held
// sideways as the player is, the sample catalogue synced, and the class `hrid` downloaded anew
// through the app's queue until `complete` holds. Null, with the reason on the standard error
// under the benchmark's name, when any of it fails.
inline std::shared_ptr<KTRecipe> prepareSampleClass(const char *bench, DevServer &server, const QString &hrid,
                                                    const std::function<bool(const KTRecipe &)> &complete)
{
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s: no development service: %s\n", bench, qPrintable(server.errorString()));
        return nullptr;
    }
    KTDataManager::initialize();
    KTFileManager::initialize();
    KTServerDataManager::initialize();
    KTDeviceIdiom::set(KTIdiom::Phone);
    KTDeviceOrientation::set(Qt::LandscapeOrientation);
    if (!importSampleCatalogue()) {
        std::fprintf(stderr, "%s: the sample catalogue did not sync\n", bench);
        return nullptr;
    }
    auto recipe = KTRecipe::byId(hrid);
    if (recipe) {
        recipe->removeFiles();
        recipe->downloadClass();
    }
    if (!recipe || !spinUntil([&] { return recipe->isDownloaded() && complete(*recipe); }, 60000)) {
        std::fprintf(stderr, "%s: %s did not download\n", bench, qPrintable(hrid));
        return nullptr;
    }
    return recipe;
}
