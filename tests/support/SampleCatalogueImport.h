#pragma once

#include "platform/KTDispatch.h"
#include "server/KTServerDataManager.h"

#include <chrono>

// One update check against the development service, waited for on the main queue: true when
// it imported the sample catalogue without error.
inline bool importSampleCatalogue()
{
    bool imported = false;
    KTServerDataManager::checkForUpdateAndCall([&](const auto &error) { imported = !error; });
    return KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)) && imported;
}
