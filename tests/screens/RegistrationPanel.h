#pragma once

#include "RemoteScreenTest.h"

#include "presentation/KTActivityOverlay.h"
#include "presentation/KTAlertView.h"
#include "presentation/KTMainNavController.h"
#include "presentation/KTModalSegue.h"
#include "presentation/KTStoryboard.h"
#include "presentation/KTTextField.h"
#include "screens/KTRegistrationViewController.h"
#include "platform/KTAnalytics.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QTest>

// The registration panel slid up over the window's first screen, against the development
// service, with every completion it reports recorded.
class RegistrationPanel : public RemoteScreenTest
{
protected:
    void TearDown() override { closeAlerts(); }

    // Presented as the app's login presenter does, but kept alive once it has reported, so tests
    // can look at how it leaves (the presenter deletes it).
    KTRegistrationViewController *present(SceneWindow &scenes)
    {
        KTBaseViewController *source = scenes.navigation()->topViewController();
        auto *built = KTStoryboard::instantiate(*qmlEngine(scenes.navigation()), QStringLiteral("KTRegistrationViewController"));
        panel = qobject_cast<KTRegistrationViewController *>(built);
        if (!source || !panel)
            return nullptr;
        panel->setOnComplete([this](bool success) { completions.append(success); });
        KTModalSegue(QStringLiteral("SegueToLogin"), source, panel).perform();
        return panel;
    }

    // Types into the field of the scene named `objectName`.
    void type(const QString &objectName, const QString &text)
    {
        auto *field = findItem(panel, objectName);
        ASSERT_TRUE(field) << objectName.toStdString();
        KTTextField::of(field)->setText(text);
    }
    // Waits for the one request in flight to be answered.
    static void awaitAnswer() { ASSERT_TRUE(KTDispatch::runMainQueueUntilIdle(std::chrono::seconds(30))); }

    // "title / message" of each open alert, as standard strings so a failure prints them.
    static std::vector<std::string> alertTexts()
    {
        std::vector<std::string> texts;
        for (auto *alert : KTAlertView::openAlerts())
            texts.push_back(QString(alert->content().title + QStringLiteral(" / ") + alert->content().message).toStdString());
        return texts;
    }
    static std::vector<std::string> strings(const QStringList &texts)
    {
        std::vector<std::string> converted;
        for (const QString &text : texts)
            converted.push_back(text.toStdString());
        return converted;
    }
    static QStringList loginRequests()
    {
        QStringList seen;
        for (const QString &request : apiRequests()) {
            if (request.endsWith(QLatin1String("/login")) || request.endsWith(QLatin1String("/register/user")))
                seen.append(request);
        }
        return seen;
    }

    QPointer<KTRegistrationViewController> panel;
    QList<bool> completions;
};
