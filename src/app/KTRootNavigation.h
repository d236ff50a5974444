#pragma once

#include <QString>

#include <memory>

class QObject;
class KTRecipe;

// The main screen as the application delegate sees it: something that reloads its lists and
// opens a recipe's detail.
class KTMainScreen
{
public:
    virtual ~KTMainScreen() = default;
    virtual void reload() = 0;
    virtual void showDetailViewForRecipe(const std::shared_ptr<KTRecipe> &recipe) = 0;
};

// The root navigation stack as the application delegate sees it; the screens library
// provides it, so the delegate's rules need no display. Screens are named by their scene
// identifier, the controller's class name.
class KTRootNavigation
{
public:
    virtual ~KTRootNavigation() = default;
    // Builds the main screen from its scene and pushes it.
    virtual void pushMainViewController(bool animated) = 0;
    // The first main screen on the stack, or null when none is.
    virtual KTMainScreen *mainViewController() const = 0;
    // Builds the screen from the scene of that identifier and pushes it; null when the scene
    // does not load.
    virtual QObject *pushViewControllerNamed(const QString &identifier, bool animated) = 0;
    // Pops to the first screen on the stack built from that scene; false, with the stack as it
    // was, when none is on it.
    virtual bool popToFirstViewControllerNamed(const QString &identifier, bool animated) = 0;
};
