// savorlane-cli: the application's core on the command line, for automation and diagnostics.
// It uses the same data root and overrides as the app (SAVORLANE_HOME, SAVORLANE_API_BASE,
// SAVORLANE_CONTENT_BASE, SAVORLANE_CA_FILE).
#include "CliSupport.h"

#include "core/KTDataManager.h"
#include "ordering/KTPurchaseManager.h"
#include "server/KTFileManager.h"
#include "server/KTServerDataManager.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>

namespace {
const std::map<QString, std::function<int(const QStringList &)>> &commands()
{
    static const std::map<QString, std::function<int(const QStringList &)>> table{
        {QStringLiteral("sync"), Cli::sync},         {QStringLiteral("list"), Cli::list},
        {QStringLiteral("register"), Cli::registerAccount}, {QStringLiteral("login"), Cli::login},
        {QStringLiteral("logout"), Cli::logout},     {QStringLiteral("whoami"), Cli::whoami},
        {QStringLiteral("windows"), Cli::windows},   {QStringLiteral("discount"), Cli::discount},
        {QStringLiteral("order"), Cli::order},
    };
    return table;
}

int usage()
{
    std::fputs("usage: savorlane-cli COMMAND [ARGUMENTS]\n"
               "  sync                                    refresh the catalogue and both weekly menus\n"
               "  list current|previous|library|downloads recipes of a list, as JSON\n"
               "  register EMAIL PASSWORD | login EMAIL PASSWORD | logout | whoami\n"
               "  windows POSTAL_CODE                     delivery windows for a postal code\n"
               "  discount CODE                           look a promotion code up\n"
               "  order ORDER.json                        order a recipe's ingredient kit\n",
               stderr);
    return 1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Savorlane"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const auto command = commands().find(arguments.takeFirst());
    if (command == commands().end())
        return usage();
    KTDataManager::initialize();
    KTFileManager::initialize();
    KTServerDataManager::initialize();
    KTPurchaseManager::initialize();
    const int status = command->second(arguments);
    KTDataManager::cleanup();
    return status;
}
