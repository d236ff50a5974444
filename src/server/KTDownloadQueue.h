#pragma once

#include "KTServerDataManager.h"
#include "platform/KTDownloadSession.h"

#include <QList>

// The download queue's state, on the main thread: every item in queue order, the same items
// by kind, the active class package, and the session that carries the transfers.
struct KTServerDataManager::DownloadQueue {
    explicit DownloadQueue(const QString &partialFolder)
        : session(partialFolder)
    {
    }

    KTDownloadSession session;
    QList<Item> queue;
    QList<Item> images;
    QList<Item> loops;
    QList<Item> classes;
    QList<Item> misc;
    Item active;
    bool activityIndicatorVisible = false;
};
