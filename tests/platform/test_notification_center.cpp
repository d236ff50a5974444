/*
 * Registers callables with a notification center, posts by name, and checks who was called, with
 * what and on which thread. A registration joins an owner, a name and an optional sender, and can
 * be undone by owner, by owner and name, or by the token addObserver() returns. Delivery happens
 * inside post(), so the tests can look at their counters as soon as it returns. Owners and senders
 * are addresses of local variables, used for identity alone.
 */
#include "platform/KTNotificationCenter.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Keeps the name and sender of each notification in order of arrival. The sender is stored as a
// bare address for comparison and is not dereferenced.
struct Recorder {
    QStringList names;
    std::vector<const void *> objects;
    void operator()(const KTNotification &n)
    {
        names.append(n.name);
        objects.push_back(n.object);
    }
};
}

TEST(NotificationCenter, DeliversByNameAndSenderFilter)
{
    KTNotificationCenter center;
    const int senderA = 0, senderB = 0;
    Recorder any, onlyA;
    int owner = 0;
    // std::ref makes the registered callable write into this local recorder; a copied Recorder
    // would collect the names where the test cannot see them.
    center.addObserver(&owner, QStringLiteral("onCartUpdate"), nullptr, std::ref(any));
    center.addObserver(&owner, QStringLiteral("onCartUpdate"), &senderA, std::ref(onlyA));

    center.post(QStringLiteral("onCartUpdate"), &senderA);
    center.post(QStringLiteral("onCartUpdate"), &senderB);
    center.post(QStringLiteral("onTermsUpdate"), &senderA);

    EXPECT_EQ(any.names, QStringList({QStringLiteral("onCartUpdate"), QStringLiteral("onCartUpdate")}));
    EXPECT_EQ(onlyA.objects, std::vector<const void *>{&senderA});
}

TEST(NotificationCenter, CarriesUserInfoOnThePostingThread)
{
    KTNotificationCenter center;
    int owner = 0;
    QVariantMap received;
    QThread *deliveredOn = nullptr;
    center.addObserver(&owner, QStringLiteral("onQueueObjectProgress"), nullptr, [&](const KTNotification &n) {
        received = n.userInfo;
        deliveredOn = QThread::currentThread();
    });

    QThread *poster = nullptr;
    std::thread worker([&] {
        poster = QThread::currentThread();
        center.post(QStringLiteral("onQueueObjectProgress"), nullptr, {{QStringLiteral("fractionCompleted"), 0.5}});
    });
    // join() puts the worker's writes before the reads below, so these plain variables need no
    // lock. The two QThread pointers are only compared, since the object Qt makes for a
    // std::thread need not outlive that thread.
    worker.join();

    EXPECT_EQ(received.value(QStringLiteral("fractionCompleted")).toDouble(), 0.5);
    EXPECT_EQ(deliveredOn, poster);
}

TEST(NotificationCenter, RemovesByOwnerByNameAndByToken)
{
    KTNotificationCenter center;
    int ownerA = 0, ownerB = 0;
    int a1 = 0, a2 = 0, b = 0;
    center.addObserver(&ownerA, QStringLiteral("one"), nullptr, [&](const KTNotification &) { ++a1; });
    center.addObserver(&ownerA, QStringLiteral("two"), nullptr, [&](const KTNotification &) { ++a2; });
    const auto token = center.addObserver(&ownerB, QStringLiteral("one"), nullptr, [&](const KTNotification &) { ++b; });

    // Naming both owner and name leaves ownerA's observer of "two" in place, so the two posts
    // count 0, 1, 1.
    center.removeObserver(&ownerA, QStringLiteral("one"));
    center.post(QStringLiteral("one"));
    center.post(QStringLiteral("two"));
    EXPECT_EQ((std::array{a1, a2, b}), (std::array{0, 1, 1}));

    // The token ends ownerB's registration and the owner alone ends what ownerA has left, so two
    // more posts change no count.
    center.removeObserver(token);
    center.removeObserver(&ownerA);
    center.post(QStringLiteral("one"));
    center.post(QStringLiteral("two"));
    EXPECT_EQ((std::array{a1, a2, b}), (std::array{0, 1, 1}));
}

TEST(NotificationCenter, ObserverMayRemoveOthersWhileBeingDelivered)
{
    KTNotificationCenter center;
    int first = 0, second = 0, calls = 0;
    center.addObserver(&first, QStringLiteral("n"), nullptr, [&](const KTNotification &) {
        ++calls;
        center.removeObserver(&second);
    });
    center.addObserver(&second, QStringLiteral("n"), nullptr, [&](const KTNotification &) { ++calls; });

    // The expected 1 also depends on delivery in order of registration: if second were called
    // first, both would count.
    center.post(QStringLiteral("n"));
    EXPECT_EQ(calls, 1) << "an observer removed during a post must not be called afterwards";
}

TEST(NotificationCenter, ConcurrentPostsAndRegistrationsAreSafe)
{
    KTNotificationCenter center;
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // All threads register under the same owner, so only the token can remove one
                // registration without taking the others' too.
                const auto token = center.addObserver(&threads, QStringLiteral("tick"), nullptr,
                                                       [&](const KTNotification &) { ++delivered; });
                center.post(QStringLiteral("tick"), &threads);
                center.removeObserver(token);
                Q_UNUSED(t);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    // Four threads make 500 posts each, which is 2000, each while its own observer is registered.
    // Observers of other threads may be present as well, so only the lower bound is fixed.
    EXPECT_GE(delivered.load(), 2000) << "each post reaches at least its own observer";
}
