#pragma once

class KTBaseViewController;
class KTMainNavController;

// What a navigation stack's delegate hears: the screen about to become the visible one, on a
// push, a pop or the stack's own appearance.
class KTNavigationControllerDelegate
{
public:
    virtual ~KTNavigationControllerDelegate() = default;
    virtual void willShowViewController(KTMainNavController *navigationController, KTBaseViewController *screen,
                                        bool animated) = 0;
};
