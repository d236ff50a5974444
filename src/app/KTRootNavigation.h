#pragma once

// The main screen as the application delegate sees it: something that reloads its lists.
class KTMainScreen
{
public:
    virtual ~KTMainScreen() = default;
    virtual void reload() = 0;
};

// The root navigation stack as the application delegate sees it; the screens library
// provides it, so the delegate's rules need no display.
class KTRootNavigation
{
public:
    virtual ~KTRootNavigation() = default;
    // Builds the main screen from its scene and pushes it.
    virtual void pushMainViewController(bool animated) = 0;
    // The first main screen on the stack, or null when none is.
    virtual KTMainScreen *mainViewController() const = 0;
};
