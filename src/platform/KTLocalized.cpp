/*
 * Looks up user-visible texts in one translation context; until installCatalogue() has succeeded,
 * string() finds no words of this catalogue.
 */
#include "KTLocalized.h"

#include "KTLogging.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {
constexpr char kContext[] = "Savorlane";
}

QString KTLocalized::string(const char *key)
{
    return QCoreApplication::translate(kContext, key);
}

bool KTLocalized::installCatalogue()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    // The unique_ptr deletes the translator when loading fails, and a later call may try again;
    // after success the application object, its parent, owns it.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/savorlane_en.qm"))) {
        qCWarning(lcPlatform) << "the English catalogue could not be loaded";
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
    return true;
}
