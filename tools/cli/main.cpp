// savorlane-cli: the application's core on the command line, for automation and diagnostics.
// It uses the same data root and overrides as the app (SAVORLANE_HOME, SAVORLANE_API_BASE,
// SAVORLANE_CONTENT_BASE, SAVORLANE_CA_FILE).
#include "CliSupport.h"

#include "core/KTDataManager.h"
#include "store/KTCoreDataStack.h"
#include "ordering/KTPurchaseManager.h"
#include "files/KTFileManager.h"
#include "platform/KTNotificationCenter.h"
#include "server/KTServerDataManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <map>

namespace {
// The table is a function-local static, built on the first call and kept until the process ends.
// Each call returns the same map, which is why main may compare the iterator from one call with
// the end() of another.
const std::map<QString, std::function<int(const QStringList &)>> &commands()
{
    static const std::map<QString, std::function<int(const QStringList &)>> table{
        {QStringLiteral("sync"), Cli::sync},         {QStringLiteral("list"), Cli::list},
        {QStringLiteral("register"), Cli::registerAccount}, {QStringLiteral("login"), Cli::login},
        {QStringLiteral("logout"), Cli::logout},     {QStringLiteral("whoami"), Cli::whoami},
        {QStringLiteral("windows"), Cli::windows},   {QStringLiteral("discount"), Cli::discount},
        {QStringLiteral("order"), Cli::order},       {QStringLiteral("download"), Cli::download},
        {QStringLiteral("queue"), Cli::queue},       {QStringLiteral("search"), Cli::search},
        {QStringLiteral("remove"), Cli::remove},
    };
    return table;
}

// Prints to standard output and returns 0, so asking for help counts as success, while giving no
// command at all is a failure. It touches nothing of the core, so it also works where the store
// cannot be opened.
int help()
{
    std::fputs("usage: savorlane-cli COMMAND [ARGUMENTS]\n"
               "  sync [--wait-assets]                    refresh the catalogue and both weekly menus; the\n"
               "                                          weekly stills and previews are queued, and\n"
               "                                          downloaded before it returns with --wait-assets\n"
               "  download HRID                           download a class and unpack it (progress on a terminal)\n"
               "  remove HRID                             remove a downloaded class from this device\n"
               "  queue                                   the download queue, as JSON\n"
               "  list current|previous|library|downloads recipes of a list, as JSON\n"
               "  search WORDS...                         recipes matching every word, oldest change first, as JSON\n"
               "  register EMAIL PASSWORD | login EMAIL PASSWORD | logout | whoami\n"
               "                                          --password-stdin instead of PASSWORD reads it from\n"
               "                                          the first line of standard input: the safe form, since\n"
               "                                          every local user sees arguments in the process list\n"
               "  windows POSTAL_CODE                     delivery windows for a postal code\n"
               "  discount CODE                           look a promotion code up\n"
               "  order ORDER.json                        order a recipe's ingredient kit\n"
               "  help                                    this text\n"
               "A failure exits 1 with one line on standard error.\n",
               stdout);
    return 0;
}
}

// Arguments are settled first, then the core is started, the command run and the core shut down.
// Help, a missing command and an unknown one all return before the first initialize call, so they
// need no cleanup.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Qt builds per-application paths from this name, so it is set before the core starts.
    QCoreApplication::setApplicationName(QStringLiteral("Savorlane"));
    // The core's log would add lines to the one failure line; QT_LOGGING_RULES brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
    // mid(1) drops the program name. Once takeFirst has removed the command name as well, the list
    // holds just the command's own arguments.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Cli::fail(QStringLiteral("no command given (savorlane-cli help lists them)"));
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h"))
        return help();
    // The match is exact and case-sensitive: "sync" is found, "Sync" is not.
    const auto command = commands().find(name);
    if (command == commands().end())
        return Cli::fail(QStringLiteral("unknown command \"%1\" (savorlane-cli help lists them)").arg(name));
    // Only these commands transfer files; the others leave what is queued for the next launch.
    const bool transfers = name == QLatin1String("download")
                           || (name == QLatin1String("sync") && arguments.contains(QLatin1String("--wait-assets")));
    // The hold is set before the server manager is initialized. Plain "sync" gives transfers =
    // false and so holds downloads; "sync --wait-assets" and "download" release them. The flag is
    // only looked for here, not removed, so Cli::sync receives it too.
    KTServerDataManager::holdDownloads(!transfers);
    // The store comes first: the three managers below are initialized only once it is known to be
    // open.
    KTDataManager::initialize();
    if (!KTCoreDataStack::isSetUp()) {
        // Nothing but the data manager has been started at this point, so it is the only one to
        // clean up.
        KTDataManager::cleanup();
        return Cli::fail(QStringLiteral("cannot open the catalogue store at %1").arg(KTDataManager::storePath()));
    }
    KTFileManager::initialize();
    KTServerDataManager::initialize();
    KTPurchaseManager::initialize();
    // The status is kept rather than returned at once, so that a failed command also goes through
    // the notification and the cleanup below.
    const int status = command->second(arguments);
    // Leaving is like going to the background: the queue is written for the next launch.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("UIApplicationDidEnterBackgroundNotification"));
    // The notification is posted before either cleanup, while the managers are still up. The
    // server manager, started after the data manager, is then cleaned up before it.
    KTServerDataManager::cleanup();
    KTDataManager::cleanup();
    return status;
}
