/*
 * Keeps one process-wide callback, replaced by setSocialSignOut and run by _signOutSocial, which
 * does nothing while it is empty.
 */
#include "KTServerDataManager.h"

namespace {
std::function<void()> &socialSignOut()
{
    static std::function<void()> hook;
    return hook;
}
}

void KTServerDataManager::setSocialSignOut(std::function<void()> signOut)
{
    socialSignOut() = std::move(signOut);
}

void KTServerDataManager::_signOutSocial()
{
    if (socialSignOut())
        socialSignOut()();
}
