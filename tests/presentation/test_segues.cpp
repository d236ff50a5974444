// Segues declared in scenes (push, modal, popover, embed), the appearance an embedding screen
// passes on to its child, and the navigation stack's pops and will-show delegate, on real
// scenes offscreen.
#include "LifecycleRecorder.h"
#include "SceneWindow.h"
#include "SceneCapture.h"

#include "presentation/KTBaseViewController.h"
#include "presentation/KTContainerView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTModalViewController.h"
#include "presentation/KTNavigationControllerDelegate.h"
#include "presentation/KTPopoverContentController.h"
#include "presentation/KTPopoverController.h"
#include "presentation/KTStoryboard.h"
#include "presentation/KTStoryboardSegue.h"
#include "core/KTDataManager.h"
#include "platform/KTIdiom.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QtQml/qqml.h>

#include <string>
#include <vector>

using Trace = std::vector<std::string>;

// A screen that writes its lifecycle, the segues it is asked about and prepares, and what its
// embedded stacks are about to show into one trace; it refuses the segues named in `refused`.
class KTSegueRecorder : public LifecycleRecorder, public KTNavigationControllerDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString traceName MEMBER name)

public:
    // What one segue carried when it was prepared, copied out so a test can check it after the
    // call has returned. The destination is held weakly, since a dismissed or popped screen may be
    // deleted while the entry stays in the list; its scene name is kept as text for the same
    // reason.
    struct Prepared {
        QString identifier;
        KTSegue::Kind kind;
        KTBaseViewController *source;
        QPointer<KTBaseViewController> destination;
        QString destinationScene;
        QObject *sender;
    };

    // Used when a scene creates the recorder from QML; its name then comes from the `traceName`
    // property.
    explicit KTSegueRecorder(QQuickItem *parent = nullptr)
        : LifecycleRecorder(parent)
    {
    }
    // Used when a test builds a screen in code, with no scene behind it to set the name.
    explicit KTSegueRecorder(QString traceName)
        : name(std::move(traceName))
    {
    }

    // Shared by all recorders, so the order of events between different screens shows in one
    // sequence. It outlives a test, so each test has to start by clearing it.
    static Trace trace;
    // Static because an embed is asked about while its scene is still loading, before a test holds
    // a pointer to the new screen. A refusal meant for an embed must therefore be set before the
    // push.
    static QSet<QString> refused;
    // Kept per screen, unlike the trace, in the order the segues were prepared.
    QList<Prepared> prepared;
    using KTBaseViewController::performHeldBackEmbeds;

    // The question is recorded before it is answered, so a refused segue still leaves its
    // "should:" event and a test can tell "asked and refused" from "not asked".
    bool shouldPerformSegueWithIdentifier(const QString &identifier, QObject *) override
    {
        record("should:" + identifier.toStdString());
        return !refused.contains(identifier);
    }
    void prepareForSegue(KTStoryboardSegue &segue, QObject *sender) override
    {
        record("prepare:" + segue.identifier().toStdString());
        auto *destination = segue.destinationViewController();
        prepared.append({segue.identifier(), segue.kind(), segue.sourceViewController(), destination,
                         destination->objectName(), sender});
        // An embedded stack gets its delegate here, before it shows its first screen. Set any
        // later, the "willShow" of that first screen would be missed.
        if (auto *steps = qobject_cast<KTMainNavController *>(destination))
            steps->setDelegate(this);
    }
    void willShowViewController(KTMainNavController *, KTBaseViewController *screen, bool animated) override
    {
        // A screen that is no recorder has no trace name, so its object name stands in. An
        // animated change adds a suffix, as in "host.willShow:second:animated"; one without
        // animation ends after the name.
        const auto *recorder = qobject_cast<KTSegueRecorder *>(screen);
        record("willShow:" + (recorder ? recorder->name : screen->objectName()).toStdString() + (animated ? ":animated" : ""));
    }

private:
    // Both the lifecycle events of the base class and the segue events above come through here,
    // which gives every entry the form "name.event", such as "child.didLoad".
    void record(const std::string &event) override { trace.push_back(name.toStdString() + "." + event); }

    QString name;
};

Trace KTSegueRecorder::trace;
QSet<QString> KTSegueRecorder::refused;

namespace {
void registerRecorder()
{
    // The static local makes the registration run once per process, however many tests call this.
    static const int type = qmlRegisterType<KTSegueRecorder>("SavorlaneTest", 1, 0, "KTSegueRecorder");
    (void)type;
}

// The events of the trace that start with one of `names`, in order.
Trace only(const Trace &trace, std::initializer_list<std::string> names)
{
    Trace kept;
    for (const auto &event : trace) {
        // The dot is part of the prefix, so "source" matches "source.didLoad" but not an event of
        // a screen whose name merely begins with "source". The outer loop runs over the events,
        // which keeps their original order whatever the order of the names.
        for (const auto &name : names) {
            if (event.rfind(name + ".", 0) == 0)
                kept.push_back(event);
        }
    }
    return kept;
}

// The application window with the recorder registered for the sample scenes.
class Segues : public ::testing::Test
{
protected:
    // The window member is built before this runs, so clearing the trace here also drops whatever
    // its first screen recorded. The type must be registered before a sample scene that uses it is
    // pushed. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        registerRecorder();
        KTDataManager::initialize();
        KTSegueRecorder::trace.clear();
        KTSegueRecorder::refused.clear();
        ASSERT_TRUE(scenes.navigation());
        ASSERT_TRUE(scenes.navigation()->topViewController()) << "the first screen of the window";
    }

    // The list of open popovers is static, so one left open by a failed test would be counted by
    // the next, which expects exactly one or none. The refusals are static too.
    void TearDown() override
    {
        for (auto *popover : KTPopoverController::openPopovers())
            popover->dismiss(false);
        KTSegueRecorder::refused.clear();
    }

    // Gives null both when the push yields no screen and when the scene's root is not a recorder,
    // so callers assert on the result before using it.
    KTSegueRecorder *push(const char *scene)
    {
        return qobject_cast<KTSegueRecorder *>(scenes.push(QString::fromLatin1(scene)));
    }

    KTMainNavController *navigation() const { return scenes.navigation(); }

    // Each test gets its own fixture object and with it a fresh window and stack.
    SceneWindow scenes;
};
}

TEST_F(Segues, EachKindReachesPrepareWithItsDestinationAndShowsIt)
{
    auto *source = push("KTSegueSampleSource");
    ASSERT_TRUE(source);
    auto *container = source->findChild<KTContainerView *>(QStringLiteral("childContainer"));
    ASSERT_TRUE(container);
    auto *button = findItem(source, QStringLiteral("popoverButton"));
    ASSERT_TRUE(button);

    // One row for each kind of segue, with a check of what being shown means for that kind. The
    // order matters: the embed comes first because its entry, made at load, is then the last one
    // in `prepared`, and the push comes last because it covers the source screen.
    const struct {
        const char *identifier;
        KTSegue::Kind kind;
        const char *destination;
        std::function<bool(KTBaseViewController *)> shown;
    } cases[] = {
        {"SegueToChild", KTSegue::Embed, "KTSegueSampleChild",
         [&](KTBaseViewController *child) {
             return source->childViewControllers().contains(child) && child->parentItem() == container
                 && child->size() == container->size();
         }},
        {"SegueToPopover", KTSegue::Popover, "KTSegueSamplePopover",
         [&](KTBaseViewController *content) {
             const auto open = KTPopoverController::openPopovers();
             // It opens below the button that asked for it, at the size its scene gives it.
             const qreal buttonBottom = button->mapToScene(QPointF(0, button->height())).y();
             return open.size() == 1 && open.constFirst()->content() == content && content->size() == QSizeF(200, 120)
                 && content->mapToScene(QPointF()).y() >= buttonBottom;
         }},
        {"SegueToPanel", KTSegue::Modal, "KTModalSamplePanel",
         [&](KTBaseViewController *panel) {
             // A modal panel has to be both contained by the source and listed among its children,
             // and the cast fails the check if the destination is some other type of screen.
             auto *modal = qobject_cast<KTModalViewController *>(panel);
             return modal && modal->container() == source && modal->isShowing()
                 && source->childViewControllers().contains(panel);
         }},
        {"SegueToPushed", KTSegue::Push, "KTSegueSamplePlain",
         [&](KTBaseViewController *pushed) { return navigation()->topViewController() == pushed; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString identifier = QString::fromLatin1(c.identifier);
        // The embedding ran when the scene loaded; the popover opens from the button wired to it.
        if (c.kind == KTSegue::Popover) {
            // A real click tests the wiring in the scene as well, with the button arriving as the
            // sender; the other kinds are triggered in code and pass the button themselves.
            ASSERT_TRUE(scenes.click(source, QStringLiteral("popoverButton")));
        } else if (c.kind != KTSegue::Embed) {
            EXPECT_TRUE(source->triggerSegueWithIdentifier(identifier, button));
        }
        // Taking the last entry of an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(source->prepared.isEmpty());
        const auto &prepared = source->prepared.constLast();
        EXPECT_EQ(prepared.identifier, identifier);
        EXPECT_EQ(prepared.kind, c.kind);
        EXPECT_EQ(prepared.source, source);
        EXPECT_EQ(prepared.destinationScene, QString::fromLatin1(c.destination));
        // For an embed no control was pressed, so the container that holds the child is the
        // sender.
        EXPECT_EQ(prepared.sender, c.kind == KTSegue::Embed ? static_cast<QObject *>(container) : button);
        ASSERT_TRUE(prepared.destination);
        EXPECT_TRUE(c.shown(prepared.destination));
        // Closed before the next row, so that the modal and the push start without a popover open.
        if (c.kind == KTSegue::Popover)
            KTPopoverController::openPopovers().constFirst()->dismiss(false);
    }
    EXPECT_EQ(source->prepared.size(), 4) << "each segue is prepared once";
}

TEST_F(Segues, ARefusedSegueShowsNothing)
{
    const struct {
        const char *identifier;
        KTSegue::Kind kind;
    } cases[] = {
        {"SegueToChild", KTSegue::Embed},
        {"SegueToPushed", KTSegue::Push},
        {"SegueToPanel", KTSegue::Modal},
        {"SegueToPopover", KTSegue::Popover},
    };
    // Each round pushes a new source, because the embed is asked about only once, while the scene
    // loads. For that row the push itself is the attempt; the other rows need a trigger.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString identifier = QString::fromLatin1(c.identifier);
        KTSegueRecorder::refused = {identifier};
        KTSegueRecorder::trace.clear();
        auto *source = push("KTSegueSampleSource");
        ASSERT_TRUE(source);
        if (c.kind != KTSegue::Embed) {
            EXPECT_FALSE(source->triggerSegueWithIdentifier(identifier, source));
        }

        // Exactly one question for every kind: the embed's comes from loading, the others' from
        // the trigger. Two would mean that a refusal leads to a second attempt.
        EXPECT_EQ(std::count(KTSegueRecorder::trace.begin(), KTSegueRecorder::trace.end(),
                             "source.should:" + std::string(c.identifier)), 1);
        for (const auto &prepared : source->prepared)
            EXPECT_NE(prepared.identifier, identifier) << "a refused segue is never prepared";
        EXPECT_EQ(navigation()->topViewController(), source);
        EXPECT_TRUE(KTPopoverController::openPopovers().isEmpty());
        // The embed runs at load unless it is the one refused, so the other rows start with one
        // child. A panel shown in spite of the refusal would make it two.
        const int children = c.kind == KTSegue::Embed ? 0 : 1;
        EXPECT_EQ(source->childViewControllers().size(), children) << "only the embedded child, when it was allowed";
        EXPECT_EQ(source->findChild<KTContainerView *>()->childItems().size(), children);
        // Without animation, so the next round pushes onto the same first screen with no slide
        // still running.
        navigation()->popViewController(false);
    }
}

TEST_F(Segues, AnEmbedHeldBackAtLoadRunsOnceWhenItsScreenAsks)
{
    // Has to be set before the push, as the question is put during loading.
    KTSegueRecorder::refused = {QStringLiteral("SegueToChild")};
    auto *source = push("KTSegueSampleSource");
    ASSERT_TRUE(source);
    auto *container = source->findChild<KTContainerView *>();
    ASSERT_TRUE(container);
    ASSERT_TRUE(source->childViewControllers().isEmpty());

    // Drops the refused question and the appearance events from loading, leaving only what the
    // held-back run records.
    KTSegueRecorder::trace.clear();
    // The identifier is still in `refused` at this point. That the embed runs all the same shows
    // that this path does not ask.
    source->performHeldBackEmbeds();
    EXPECT_EQ(only(KTSegueRecorder::trace, {"source"}), (Trace{"source.prepare:SegueToChild"})) << "not asked again";
    EXPECT_EQ(source->childViewControllers().size(), 1);
    EXPECT_EQ(container->childItems().size(), 1);
    // The first run used up the held-back entry, so this one finds nothing; a repeat would put a
    // second child into the container.
    source->performHeldBackEmbeds();
    EXPECT_EQ(source->childViewControllers().size(), 1) << "each held-back embed runs once";
}

TEST_F(Segues, PerformingInCodeRunsWithoutAskingAndUnknownOnesDoNothing)
{
    // A screen that refuses a segue in shouldPerform... and performs it itself once its own checks
    // pass relies on the performance not asking again.
    auto *source = push("KTSegueSampleSource");
    ASSERT_TRUE(source);
    // Set after the push, so the embed has already run and only the push segue is refused.
    KTSegueRecorder::refused = {QStringLiteral("SegueToPushed")};
    KTSegueRecorder::trace.clear();
    EXPECT_TRUE(source->performSegueWithIdentifier(QStringLiteral("SegueToPushed"), nullptr));
    // There is no "should:" event although the segue is refused. The trace stops at
    // "willDisappear" because the slide is still running when the call returns.
    EXPECT_EQ(only(KTSegueRecorder::trace, {"source"}), (Trace{"source.prepare:SegueToPushed", "source.willDisappear"}));
    EXPECT_EQ(navigation()->topViewController()->objectName(), QStringLiteral("KTSegueSamplePlain"));

    // Taken after the successful push, so it is the depth that the three failing calls below must
    // leave alone.
    const auto depth = navigation()->viewControllers().size();
    EXPECT_FALSE(source->performSegueWithIdentifier(QStringLiteral("SegueToNowhere"), nullptr));
    EXPECT_FALSE(source->triggerSegueWithIdentifier(QStringLiteral("SegueToNowhere"), nullptr));
    EXPECT_FALSE(source->performSegueWithIdentifier(QStringLiteral("SegueToChild"), nullptr))
        << "an embedding runs only when its screen loads";
    EXPECT_EQ(navigation()->viewControllers().size(), depth);
    // Still the child embedded at load; had the embed run again there would be two.
    EXPECT_EQ(source->childViewControllers().size(), 1);
}

TEST_F(Segues, AnEmbeddedChildLoadsBeforeItsScreenAndAppearsWithIt)
{
    auto *source = push("KTSegueSampleSource");
    ASSERT_TRUE(source);
    // The child is loaded before "prepare", so the source can already configure a finished screen,
    // and the source's own "didLoad" comes after both. On appearing, the source hears each step
    // before its child does.
    EXPECT_EQ(only(KTSegueRecorder::trace, {"source", "child"}),
              (Trace{"source.should:SegueToChild", "child.didLoad", "source.prepare:SegueToChild", "source.didLoad",
                     "source.willAppear", "child.willAppear", "source.didAppear", "child.didAppear"}));

    KTSegueRecorder::trace.clear();
    // Without animation all four events have arrived by the time the call returns, so no wait is
    // needed.
    ASSERT_TRUE(navigation()->pushScreen(QStringLiteral("KTSegueSamplePlain"), false));
    EXPECT_EQ(only(KTSegueRecorder::trace, {"source", "child"}),
              (Trace{"source.willDisappear", "child.willDisappear", "source.didDisappear", "child.didDisappear"}));

    KTSegueRecorder::trace.clear();
    // With animation only the "will" events come at once; the "did" events follow when the slide
    // ends.
    navigation()->popViewController(true);
    EXPECT_EQ(only(KTSegueRecorder::trace, {"source", "child"}), (Trace{"source.willAppear", "child.willAppear"}));
    // Six events in all: the four checked below and two from the plain screen that is being
    // popped, which the filter leaves out.
    ASSERT_TRUE(QTest::qWaitFor([] { return KTSegueRecorder::trace.size() == 6; }, 3000));
    EXPECT_EQ(only(KTSegueRecorder::trace, {"source", "child"}),
              (Trace{"source.willAppear", "child.willAppear", "source.didAppear", "child.didAppear"}));
}

TEST_F(Segues, AnEmbeddedStackShowsItsFirstScreenOnceAndTellsItsDelegateOfEachChange)
{
    auto *host = push("KTSegueSampleHost");
    ASSERT_TRUE(host);
    ASSERT_EQ(host->prepared.size(), 1);
    auto *steps = qobject_cast<KTMainNavController *>(host->prepared.constFirst().destination);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->delegate(), host);
    // The stack builds its first screen only after the host's "willAppear", well after the host
    // has prepared the segue and become the delegate. "plain" shows up once in each role; a second
    // "willShow" or "didLoad" would mean that the first screen was put on twice.
    EXPECT_EQ(only(KTSegueRecorder::trace, {"host", "plain"}),
              (Trace{"host.should:SegueToSteps", "host.prepare:SegueToSteps", "host.didLoad", "host.willAppear",
                     "plain.didLoad", "host.willShow:plain", "plain.willAppear", "host.didAppear", "plain.didAppear"}));
    auto *first = steps->topViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->navigationController(), steps);
    // A stack has two relations that are easily confused: its screens name it as their stack,
    // while it names the outer stack that its host was pushed onto.
    EXPECT_EQ(steps->navigationController(), navigation()) << "the stack holding the host";
    EXPECT_EQ(steps->size(), QSizeF(320, 284));

    KTSegueRecorder::trace.clear();
    QPointer<KTBaseViewController> second = new KTSegueRecorder(QStringLiteral("second"));
    steps->pushViewController(second, true);
    // Compared unfiltered, so any extra event fails too. The delegate is told after the new screen
    // has loaded and before either screen hears of the change.
    EXPECT_EQ(KTSegueRecorder::trace, (Trace{"second.didLoad", "host.willShow:second:animated", "plain.willDisappear",
                                             "second.willAppear"}));
    // Waits for the closing "didDisappear" and "didAppear", four events plus two, so the next step
    // does not start in the middle of the slide.
    ASSERT_TRUE(QTest::qWaitFor([] { return KTSegueRecorder::trace.size() == 6; }, 3000));

    KTSegueRecorder::trace.clear();
    QPointer<KTBaseViewController> third = new KTSegueRecorder(QStringLiteral("third"));
    steps->pushViewController(third, false);
    steps->popViewController(false);
    // The delegate hears of a pop as well, and is given the screen that comes back, not the one
    // that leaves.
    EXPECT_EQ(only(KTSegueRecorder::trace, {"host"}), (Trace{"host.willShow:third", "host.willShow:second"}));

    KTSegueRecorder::trace.clear();
    steps->pushViewController(new KTSegueRecorder(QStringLiteral("fourth")), false);
    // The stack is plain, second, fourth here. Two screens go in one step, but the delegate is
    // told only of "plain", not of "second" in between.
    steps->popToRootViewController(false);
    EXPECT_EQ(only(KTSegueRecorder::trace, {"host"}), (Trace{"host.willShow:fourth", "host.willShow:plain"}));
    EXPECT_EQ(steps->viewControllers(), QList<KTBaseViewController *>{first});
    // Popped screens are deleted some time after the pop rather than within it, hence the wait on
    // the weak pointers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull() && third.isNull(); }, 1000));

    KTSegueRecorder::trace.clear();
    steps->popViewController(false);
    EXPECT_TRUE(KTSegueRecorder::trace.empty()) << "the first screen stays and nothing is about to show";
}

TEST(SeguesOnTheirOwn, AnEmbeddedStackInASceneShownAloneTellsItsScreens)
{
    // A screen under test is often shown as the only scene, with no stack to tell it anything.
    registerRecorder();
    KTSegueRecorder::trace.clear();
    SceneCapture scene(QUrl(KTStoryboard::sceneUrl(QStringLiteral("KTSegueSampleHost"))), SceneCapture::phoneSize);
    ASSERT_TRUE(scene.isLoaded()) << scene.errors().toStdString();
    auto *host = qobject_cast<KTSegueRecorder *>(scene.root());
    ASSERT_TRUE(host);
    ASSERT_EQ(host->prepared.size(), 1);
    auto *steps = qobject_cast<KTMainNavController *>(host->prepared.constFirst().destination);
    ASSERT_TRUE(steps);
    // The first screen's "didAppear" is the last event expected, so once it is there the whole
    // sequence can be compared.
    const auto shown = [] {
        return std::count(KTSegueRecorder::trace.begin(), KTSegueRecorder::trace.end(), "plain.didAppear") == 1;
    };
    ASSERT_TRUE(QTest::qWaitFor(shown, 2000)) << "the first screen is built once the window lays out";
    // The host itself gets no appearance events, as no stack holds it, yet the embedded stack
    // still runs the full sequence for its own screen.
    EXPECT_EQ(only(KTSegueRecorder::trace, {"host", "plain"}),
              (Trace{"host.should:SegueToSteps", "host.prepare:SegueToSteps", "host.didLoad", "plain.didLoad",
                     "host.willShow:plain", "plain.willAppear", "plain.didAppear"}));

    KTSegueRecorder::trace.clear();
    steps->pushViewController(new KTSegueRecorder(QStringLiteral("second")), false);
    EXPECT_EQ(KTSegueRecorder::trace, (Trace{"second.didLoad", "host.willShow:second", "plain.willDisappear",
                                             "second.willAppear", "plain.didDisappear", "second.didAppear"}));
}

namespace {
// A phone-sized window for navigation stacks of four recording screens.
class Pops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The idiom is set process-wide, so it is fixed here rather than left as an earlier test
        // had it.
        KTDeviceIdiom::set(KTIdiom::Phone);
        window.resize(320, 568);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Not part of the set-up because the table test needs a fresh stack for every row. The caller
    // deletes `navigation` when it is done.
    void fill()
    {
        navigation = new KTMainNavController(window.contentItem());
        navigation->setSize(QSizeF(320, 568));
        screens.clear();
        for (const char *name : {"A", "B", "C", "D"}) {
            auto *screen = new KTSegueRecorder(QString::fromLatin1(name));
            screen->setObjectName(QString::fromLatin1(name));
            screens.append(screen);
            navigation->pushViewController(screen, false);
        }
        // Drops the events of the four pushes, so a test sees only those of its own pops.
        KTSegueRecorder::trace.clear();
    }

    // The names run from the root to the top: A, B, C, D after `fill()`.
    Trace names() const
    {
        Trace stack;
        for (auto *screen : navigation->viewControllers())
            stack.push_back(screen->objectName().toStdString());
        return stack;
    }

    QQuickWindow window;
    KTMainNavController *navigation = nullptr;
    // Indexed from the root, so 0 is A and 3 is D. The pointers are weak, which lets a test see
    // when a popped screen is gone.
    QList<QPointer<KTBaseViewController>> screens;
};
}

TEST_F(Pops, PopToLeavesTheStackUpToItsTargetAndTellsOnlyTheTwoScreensThatChange)
{
    // A valid screen that was not pushed here, for the row whose target is not on the stack.
    KTSegueRecorder outsider(QStringLiteral("outsider"));
    const struct {
        const char *name;
        // Stored as a function because it must run after `fill()`; it reads `navigation` and
        // `screens` when called, so it acts on the stack of its own round.
        std::function<void()> pop;
        Trace stack;
        Trace heard;
    } cases[] = {
        {"to root", [&] { navigation->popToRootViewController(true); }, {"A"},
         {"D.willDisappear", "A.willAppear", "D.didDisappear", "A.didAppear"}},
        {"to B", [&] { navigation->popToViewController(screens[1], true); }, {"A", "B"},
         {"D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"}},
        {"to the top", [&] { navigation->popToViewController(screens[3], true); }, {"A", "B", "C", "D"}, {}},
        {"to a screen elsewhere", [&] { navigation->popToViewController(&outsider, true); }, {"A", "B", "C", "D"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        c.pop();
        // Checked before any waiting: the list is already short while the slide is still on
        // screen.
        EXPECT_EQ(names(), c.stack) << "the stack changes at once";
        if (!c.heard.empty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return KTSegueRecorder::trace.size() == c.heard.size(); }, 3000));
        }
        // Leaves time for surplus events. Without it the rows that expect silence would pass
        // before a late event could arrive. Screens passed over, such as B and C on the way to the
        // root, must stay silent as well.
        QTest::qWait(50);
        EXPECT_EQ(KTSegueRecorder::trace, c.heard);
        EXPECT_TRUE(navigation->topViewController()->isVisible());
        // Covers just the popped screens: with a stack of A and B it checks 2 and 3, that is C and
        // D. Where nothing was popped it does not run.
        for (int i = int(c.stack.size()); i < 4; ++i)
            EXPECT_TRUE(QTest::qWaitFor([&] { return screens[i].isNull(); }, 1000)) << "popped screens go";
        delete navigation;
    }
}

TEST_F(Pops, APopDuringThePushSlideEndsThePushFirstAndLeavesNothingBehindToTouch)
{
    fill();
    QPointer<KTBaseViewController> pushed = new KTSegueRecorder(QStringLiteral("E"));
    navigation->pushViewController(pushed, true);
    // The new screen slides in from the right, so its x falls from the full width towards 0. On
    // the 320 wide stack this waits until x is below 256, which proves that the slide has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed->x() < 0.8 * navigation->width(); }, 2000)) << "the slide is under way";
    navigation->popViewController(false);

    EXPECT_FALSE(pushed && pushed->isVisible()) << "the popped screen is hidden before it is deleted";
    // The point is the middle of the 320 by 568 window. Finding the stack there shows that nothing
    // from the broken-off slide lies on top of it.
    EXPECT_EQ(navigation->window()->contentItem()->childAt(160, 284), navigation);
    // The push is completed first, with "D.didDisappear" and "E.didAppear", and only then does the
    // pop begin. Every "will" thus gets its "did", even though the slide was cut short.
    EXPECT_EQ(KTSegueRecorder::trace,
              (Trace{"E.didLoad", "D.willDisappear", "E.willAppear", "D.didDisappear", "E.didAppear", "E.willDisappear",
                     "D.willAppear", "E.didDisappear", "D.didAppear"}));
    // Twice the push duration, so an end-of-slide step still pending from the push would have run
    // by now and hidden or moved D.
    QTest::qWait(2 * KTMainNavController::kPushDurationMs);
    EXPECT_TRUE(screens[3]->isVisible()) << "the ended push hides nothing later";
    EXPECT_EQ(screens[3]->x(), 0);
    delete navigation;
}

TEST(SeguesGallery, EmbedsItsChildPushesTheDetailAndPopsBack)
{
    SceneCapture gallery(QUrl(KTStoryboard::kitSceneUrl(QStringLiteral("gallery/KTGallerySegues"))), SceneCapture::phoneSize);
    ASSERT_TRUE(gallery.isLoaded()) << gallery.errors().toStdString();
    auto *stack = gallery.root()->findChild<KTMainNavController *>(QStringLiteral("galleryStack"));
    ASSERT_TRUE(stack);
    // The stack puts its first screen on only after the scene has loaded, so it cannot be read
    // straight away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->topScreenName() == QStringLiteral("KTGallerySegueHome"); }, 2000));
    auto *home = stack->topViewController();
    ASSERT_EQ(home->childViewControllers().size(), 1);
    EXPECT_EQ(home->childViewControllers().constFirst()->parentItem()->objectName(), QStringLiteral("galleryContainer"));
    EXPECT_EQ(findItem(gallery.root(), QStringLiteral("galleryTitle"))->property("text").toString(), QStringLiteral("Segues"))
        << "its texts come from the catalogue";

    // Clicks the centre of the item, mapped to window coordinates. A missing item gives false, so
    // the assertion at the call fails instead of a null pointer being used.
    const auto press = [&](const char *name) {
        auto *item = findItem(gallery.root(), QString::fromLatin1(name));
        if (!item)
            return false;
        QTest::mouseClick(gallery.window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    };
    gallery.save(QStringLiteral("gallery-segues"));
    ASSERT_TRUE(press("galleryPushButton"));
    EXPECT_EQ(stack->topScreenName(), QStringLiteral("KTGallerySegueDetail"));
    // The top screen changes at once but is still sliding. Waiting for x to reach 0 puts the
    // detail in its final place for the picture and for the click on the back button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack->topViewController()->x() == 0; }, 2000));
    gallery.save(QStringLiteral("gallery-segues-detail"));
    ASSERT_TRUE(press("galleryBack"));
    // The same object as before, so the home screen was kept under the detail and not built anew.
    EXPECT_EQ(stack->topViewController(), home);
}

#include "test_segues.moc"
