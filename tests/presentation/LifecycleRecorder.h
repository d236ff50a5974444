#pragma once

#include "presentation/KTBaseViewController.h"

#include <string>

// A screen that reports each of its lifecycle calls, after the base class has run it, to
// `record`: the tests' screens write them into their traces.
class LifecycleRecorder : public KTBaseViewController
{
public:
    using KTBaseViewController::KTBaseViewController;

    void viewDidLoad() override
    {
        KTBaseViewController::viewDidLoad();
        record("didLoad");
    }
    void viewWillAppear(bool animated) override
    {
        KTBaseViewController::viewWillAppear(animated);
        record("willAppear");
    }
    void viewDidAppear(bool animated) override
    {
        KTBaseViewController::viewDidAppear(animated);
        record("didAppear");
    }
    void viewWillDisappear(bool animated) override
    {
        KTBaseViewController::viewWillDisappear(animated);
        record("willDisappear");
    }
    void viewDidDisappear(bool animated) override
    {
        KTBaseViewController::viewDidDisappear(animated);
        record("didDisappear");
    }

protected:
    virtual void record(const std::string &event) = 0;
};
