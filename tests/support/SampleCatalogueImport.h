#pragma once

#include "DevServer.h"
#include "core/KTDataManager.h"
#include "files/KTFileManager.h"
#include "platform/KTDispatch.h"
#include "server/KTServerDataManager.h"

#include <gtest/gtest.h>

#include <chrono>

// One update check against the development service, waited for on the main queue: true when
// it imported the sample catalogue without error.
inline bool importSampleCatalogue()
{
    bool imported = false;
    KTServerDataManager::checkForUpdateAndCall([&](const auto &error) { imported = !error; });
    return KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30)) && imported;
}

// For a suite that plays downloaded classes: the development service over a catalogue folder,
// the managers up and the catalogue imported.
inline DevServer *startCatalogueService(const QString &catalogueFolder = DevServer::sampleCatalogue())
{
    auto *server = new DevServer(catalogueFolder);
    KTDataManager::initialize();
    KTFileManager::initialize();
    KTServerDataManager::initialize();
    EXPECT_TRUE(importSampleCatalogue());
    return server;
}

// Ends what startCatalogueService began, letting the queue's last work finish first.
inline void stopCatalogueService(DevServer *&server)
{
    KTServerDataManager::cleanup();
    KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30));
    delete server;
    server = nullptr;
}
