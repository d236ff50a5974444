#pragma once

#include "presentation/KTIndexPath.h"

// What the main screen asks of its main menu beyond the side panel's own operations: the
// menu calls back setFeatured, setRecipes or setDownloads with the list of the entry chosen.
class KTMainMenu
{
public:
    virtual ~KTMainMenu() = default;
    // Sets the chosen entry's list again.
    virtual void reload() = 0;
    // Chooses an entry; an invalid path chooses the first (the current menu).
    virtual void setSelectedIndexPath(const KTIndexPath &indexPath) = 0;
};
