/*
 * Installs lambdas as hooks on recipes, users and the server layer. KTDataManager::initialize()
 * calls connect() before it opens the store, so the hooks are in place before search reads any
 * records.
 */
#include "KTLayerConnections.h"

#include "KTSocialLogin.h"
#include "account/KTUser.h"
#include "model/KTRecipe.h"
#include "server/KTQueueObject.h"
#include "server/KTServerDataManager.h"

void KTLayerConnections::connect()
{
    KTRecipe::setDownloader([](const std::shared_ptr<KTRecipe> &recipe, KTAssetKind asset) -> std::shared_ptr<KTAssetRequest> {
        return KTServerDataManager::downloadRecipe(recipe, asset);
    });
    KTUser::setRemoteSave([](const KTUser &user) { KTServerDataManager::saveUser(user, nullptr); });
    KTServerDataManager::setSocialSignOut([] { KTSocialLogin::shared().reset(); });
}
