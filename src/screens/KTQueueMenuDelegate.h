#pragma once

// What the queue panel asks of its host (the main screen).
class KTQueueMenuDelegate
{
public:
    virtual ~KTQueueMenuDelegate() = default;

    // NO once no class download is queued any more: the host slides the panel out and hides it.
    virtual void showQueueMenu(bool show) = 0;
};
