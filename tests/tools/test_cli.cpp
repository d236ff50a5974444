/*
 * Launches the command-line tool as a new process for a command, then checks its exit status, its
 * JSON on standard output and its line on standard error. The fixture holds a development server
 * and a data root, and cli() hands that root to the tool, so a session, a catalogue or a download
 * queue reaches the next command through what the tool stored. Order therefore matters within a
 * test: a sync comes before the catalogue is listed, and a registration before a login that should
 * work. Failures are brought about by bad arguments, by rules put on the server, or by addresses
 * where nothing listens.
 */
#include "DevServer.h"

#include "TestSupport.h"
#include "ZipFixtures.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

namespace {
// What one run of the tool left behind. `json` and `out` hold the same bytes of standard output,
// parsed and as text. Output that is not JSON, or no output at all, leaves `json` a null document,
// whose object() and array() are empty, so a lookup in it finds nothing instead of crashing.
struct CliRun {
    int status = -1;
    QJsonDocument json;
    QString out;
    QString error;
};

// The tool against the development service, in a data root of its own.
class Cli : public ::testing::Test
{
protected:
    // `environment` entries ("NAME=value") override this process's own for the run; `input`
    // is all the tool finds on standard input.
    CliRun cli(const QStringList &arguments, const QStringList &environment = {}, const QByteArray &input = {})
    {
        // The environment and `home` are read at the time of the call, so a test that assigns
        // another folder to `home` moves the runs that follow, not those already done.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SAVORLANE_HOME"), home);
        // The name is the part before the first '=' and the value is everything after it, so a
        // value may hold '=' itself: "X=a=b" sets X to "a=b". These entries go in after
        // SAVORLANE_HOME and would replace that as well.
        for (const QString &entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SAVORLANE_CLI), arguments);
        process.write(input);
        // Ends the tool's standard input once the bytes above are through. Without it a tool that
        // reads to the end of its input would wait for more until the time limit below.
        process.closeWriteChannel();
        // This wait also moves the input to the tool and gathers both of its output channels, so
        // no event loop has to run here. It lasts at most two minutes.
        process.waitForFinished(120000);
        // Reading empties the process's buffer, so the bytes are kept once and used for both the
        // parsed and the text form.
        const QByteArray out = process.readAllStandardOutput();
        return {process.exitCode(), QJsonDocument::fromJson(out), QString::fromUtf8(out), QString::fromUtf8(process.readAllStandardError())};
    }

    // Synced and signed in, with `email` as the account.
    void prepareHome(const QString &email)
    {
        // The ASSERT macros return from the function they stand in without a value, which is why
        // this helper returns void. A failed start or sync ends it before the registration, so the
        // first message names the real cause.
        ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
        const CliRun synced = cli({QStringLiteral("sync")});
        ASSERT_EQ(synced.status, 0) << synced.error.toStdString();
        const CliRun signedUp = cli({QStringLiteral("register"), email, QStringLiteral("longpassword")});
        ASSERT_EQ(signedUp.status, 0) << signedUp.error.toStdString();
    }

    // An order that the service accepts, with `changes` laid over it; written into the home.
    QString writeOrder(const QString &name, const QJsonObject &changes = {})
    {
        // A complete order, so that a test states just the part it is about. `window` is an index
        // into the delivery windows offered for the postal code, and 0 takes the first of them.
        QJsonObject order{
            {QStringLiteral("recipe"), QStringLiteral("miso-glazed-salmon")},
            {QStringLiteral("shipping"), QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Ada")}, {QStringLiteral("last_name"), QStringLiteral("Lee")},
                                                     {QStringLiteral("street"), QStringLiteral("1 Main St")}, {QStringLiteral("city"), QStringLiteral("New York")},
                                                     {QStringLiteral("province"), QStringLiteral("NY")}, {QStringLiteral("postal_code"), QStringLiteral("10001")}}},
            {QStringLiteral("card"), QJsonObject{{QStringLiteral("number"), QStringLiteral("4242424242424242")},
                                                 {QStringLiteral("expiration"), QStringLiteral("12/39")}, {QStringLiteral("cvc"), QStringLiteral("123")}}},
            {QStringLiteral("window"), 0}};
        // A change replaces the whole value under a top-level key and does not merge into it:
        // {"window", 7} turns 0 into 7, while a changed `card` must bring its number, expiration
        // and cvc along, since the default ones go with the old object.
        for (auto change = changes.begin(); change != changes.end(); ++change)
            order.insert(change.key(), change.value());
        return writeFile(name, QJsonDocument(order).toJson());
    }

    // Writes into whatever `home` is at the call. A failure is recorded without ending the test,
    // because a function that returns a value cannot use the ASSERT macros, and the path is
    // returned either way. The file is closed on return, so the tool finds its full content.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = home + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so accounts, rules and request logs on
    // this server start afresh with every one of them.
    DevServer server;
    // The data root that cli() passes on and writeFile() writes to. Tests may assign another
    // folder to it between runs.
    QString home = TestSupport::makeTempDir(QStringLiteral("cli"));
};

// A base address on 127.0.0.1 where nothing listens: a port the system just handed out and took back.
QString closedBase()
{
    // listen() without a port lets the system choose a free one. The number has to be read before
    // close(), because serverPort() is 0 on a server that no longer listens.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// The one failure line: the tool's name, no line break inside, nothing after it.
bool isOneLine(const QString &error)
{
    // One line break in all, and that one at the very end, rules out a second line:
    // "savorlane-cli: a\n" passes, "savorlane-cli: a\nb\n" has two breaks and fails. Empty output
    // fails at the prefix.
    return error.startsWith(QLatin1String("savorlane-cli: ")) && error.endsWith(QLatin1Char('\n')) && error.count(QLatin1Char('\n')) == 1
           && !error.contains(QLatin1Char('\r'));
}
}

// A first use from start to finish in one data root: fetch the catalogue, list it, make an
// account, order a listed recipe. As every step is a process of its own, the later ones work only
// if the earlier ones stored their results.
TEST_F(Cli, SyncListSignUpAndOrder)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const CliRun synced = cli({QStringLiteral("sync")});
    ASSERT_EQ(synced.status, 0) << synced.error.toStdString();
    // A missing or non-numeric `current` reads as 0, so this one check covers both the key and a
    // menu with recipes in it.
    EXPECT_GT(synced.json.object().value(QStringLiteral("current")).toInt(), 0);

    const CliRun current = cli({QStringLiteral("list"), QStringLiteral("current")});
    ASSERT_EQ(current.status, 0);
    // From an empty list this becomes an empty object, and the key checks below then fail one by
    // one instead of the test crashing.
    const QJsonObject first = current.json.array().first().toObject();
    for (const char *key : {"uuid", "id", "name", "status", "is_promo", "downloaded"})
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;

    const CliRun signedUp = cli({QStringLiteral("register"), QStringLiteral("cli@example.org"), QStringLiteral("longpassword")});
    ASSERT_EQ(signedUp.status, 0) << signedUp.error.toStdString();
    EXPECT_TRUE(cli({QStringLiteral("whoami")}).json.object().value(QStringLiteral("signed_in")).toBool()) << "the session survives the process";

    // The recipe is named by the `id` that the list printed, so what one command prints is shown
    // to be accepted by another. `promo` is not in the default order and is added to it.
    const QString orderFile = writeOrder(QStringLiteral("order.json"), {{QStringLiteral("recipe"), first.value(QStringLiteral("id"))},
                                                                        {QStringLiteral("promo"), QStringLiteral("TENOFF")}});
    const CliRun ordered = cli({QStringLiteral("order"), orderFile});
    ASSERT_EQ(ordered.status, 0) << ordered.error.toStdString();
    EXPECT_TRUE(ordered.json.object().value(QStringLiteral("ordered")).toBool());
    // The number searched for is the default card number in writeOrder(). The two must stay the
    // same, or this check would pass without testing anything.
    EXPECT_FALSE(ordered.json.toJson().contains("4242424242424242")) << "card data is never printed";
}

// The password from standard input, as container registries' login commands take it: only its
// first line counts, spaces and all, and the tool still takes it as an argument.
TEST_F(Cli, PasswordFromStandardInput)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const QString email = QStringLiteral("stdin@example.org");
    const QString password = QStringLiteral("a long pass phrase");
    // The second line is there to catch a tool that takes the whole input. Such a tool would
    // register a longer password, and the logins below, which send just the phrase itself, would
    // be refused.
    const CliRun signedUp = cli({QStringLiteral("register"), email, QStringLiteral("--password-stdin")}, {},
                                password.toUtf8() + "\nnot this line\n");
    ASSERT_EQ(signedUp.status, 0) << signedUp.error.toStdString();
    // The account has to be signed out before the logins, or `signed_in` could be true from the
    // registration's session.
    ASSERT_EQ(cli({QStringLiteral("logout")}).status, 0);

    // The three ways to hand over one password. The first shows that a carriage return before the
    // line break is not taken as part of it, the second that the option may stand before the
    // address and that the end of input also ends the line, the third that standard input may stay
    // empty when the password is an argument.
    const struct {
        const char *how;
        QStringList arguments;
        QByteArray input;
    } logins[] = {
        {"option last, CRLF line", {QStringLiteral("login"), email, QStringLiteral("--password-stdin")}, password.toUtf8() + "\r\n"},
        {"option first, no line break", {QStringLiteral("login"), QStringLiteral("--password-stdin"), email}, password.toUtf8()},
        {"argument", {QStringLiteral("login"), email, password}, {}},
    };
    for (const auto &login : logins) {
        const CliRun signedIn = cli(login.arguments, {}, login.input);
        EXPECT_EQ(signedIn.status, 0) << login.how << ": " << signedIn.error.toStdString();
        EXPECT_TRUE(signedIn.json.object().value(QStringLiteral("signed_in")).toBool()) << login.how;
        // Signs out again so that the next entry's `signed_in` is its own doing; going on while
        // still signed in would prove nothing, hence the ASSERT.
        ASSERT_EQ(cli({QStringLiteral("logout")}).status, 0);
    }
}

// The recipes a sync stored are in the index the next process searches.
TEST_F(Cli, SearchFindsSyncedRecipesByEveryWord)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    ASSERT_EQ(cli({QStringLiteral("sync")}).status, 0);
    const QJsonArray library = cli({QStringLiteral("list"), QStringLiteral("library")}).json.array();
    ASSERT_FALSE(library.isEmpty());
    const QJsonObject wanted = library.first().toObject();
    // Every word of the name becomes an argument of its own, so a name of three words gives three.
    // Empty parts are skipped, since a doubled space would otherwise pass an empty argument.
    const QStringList words = wanted.value(QStringLiteral("name")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_FALSE(words.isEmpty());

    const CliRun found = cli(QStringList{QStringLiteral("search")} + words);
    ASSERT_EQ(found.status, 0) << found.error.toStdString();
    QStringList uuids;
    for (const QJsonValue &recipe : found.json.array())
        uuids.append(recipe.toObject().value(QStringLiteral("uuid")).toString());
    EXPECT_TRUE(uuids.contains(wanted.value(QStringLiteral("uuid")).toString())) << words.join(QLatin1Char(' ')).toStdString();
    // Guards against a search that ignores its words and returns the whole library, which would
    // contain the wanted recipe too. It needs a catalogue with at least one recipe that does not
    // match.
    EXPECT_LT(uuids.size(), library.size()) << "the words narrow the catalogue";

    // A word that should match nothing, together with an open parenthesis and a lone quotation
    // mark: such characters in a search must give an empty result, not an error.
    const CliRun none = cli({QStringLiteral("search"), QStringLiteral("zzqxv"), QStringLiteral("(\"")});
    ASSERT_EQ(none.status, 0) << none.error.toStdString();
    // array() is empty for missing output as well, so this check is what tells a printed empty
    // list from no list.
    EXPECT_TRUE(none.json.isArray());
    EXPECT_TRUE(none.json.array().isEmpty());
}

// Every way a command can fail, in the kind of data root it fails in: exit 1, the one line on
// standard error naming what failed, nothing on standard output, and the account and
// catalogue as they were.
TEST_F(Cli, EveryFailureExitsOneWithOneLineAndNothingOnStandardOutput)
{
    const QString email = QStringLiteral("failures@example.org");
    prepareHome(email);
    // Taken before the first failing command, to be compared with the same list after the last.
    const CliRun libraryBefore = cli({QStringLiteral("list"), QStringLiteral("library")});
    // The loop below assigns other folders to `home`, so the prepared one is remembered here for
    // the cases and for the closing checks.
    const QString prepared = home;
    // One folder shared by all Fresh cases. It must stay without a catalogue and signed out,
    // because cases such as "download before any sync" and "order signed out" fail for just that
    // reason.
    const QString fresh = TestSupport::makeTempDir(QStringLiteral("cli-fresh"));
    // A path that exists but is a file, so the tool can create nothing beneath it when it is given
    // as the data root.
    const QString unusable = writeFile(QStringLiteral("a-file-not-a-folder"), "x");
    const QString closed = closedBase();
    // Both addresses go to the same closed port, so catalogue requests and content downloads are
    // refused alike. `closed` is also part of the text that the first unreachable sync must print.
    const QStringList unreachable{QStringLiteral("SAVORLANE_API_BASE=") + closed, QStringLiteral("SAVORLANE_CONTENT_BASE=") + closed};
    // Nothing is wrong with this order itself, so the cases that use it fail for being signed out
    // or for an unreachable service.
    const QString valid = writeOrder(QStringLiteral("valid.json"));

    // A failed class download stays queued and, as the active class, holds back the next one:
    // those cases run in a copy of the prepared root.
    enum Home { Prepared, PreparedCopy, Fresh, Unusable };
    // One failing command and the conditions it runs under. An empty `environment` or `rule`
    // leaves this process's own settings or the service as they are.
    struct Case {
        const char *situation;
        QStringList arguments;
        Home home;
        QStringList environment;
        QJsonObject rule;  // put on the service first, at rule["path"]
        // A fragment that the error line must contain. It names the step that failed, so a command
        // that fails for another reason does not pass as this case.
        QString says;
    };
    // Splits at spaces and drops empty parts, so it cannot express an argument that is blank or
    // holds a space: the line "search  " would give "search" alone. The case with a blank search
    // word therefore spells out its list.
    const auto args = [](const char *line) { return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    const auto order = [](const QString &file) { return QStringList{QStringLiteral("order"), file}; };
    // The files named in this table are written while it is built, when `home` is still the
    // prepared root, so they lie there even for a case that runs elsewhere. The cases run from top
    // to bottom against one service, and those marked Prepared share one data root, so what a case
    // leaves behind is there for the next.
    const Case cases[] = {
        // Bad arguments.
        {"no command", {}, Fresh, {}, {}, QStringLiteral("no command given")},
        {"unknown command", args("bake"), Fresh, {}, {}, QStringLiteral("unknown command \"bake\"")},
        {"sync with an unknown option", args("sync --later"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli sync")},
        {"list of nothing", args("list"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli list")},
        {"unknown list", args("list everything"), Fresh, {}, {}, QStringLiteral("unknown list \"everything\"")},
        {"search without words", {QStringLiteral("search"), QStringLiteral(" ")}, Fresh, {}, {}, QStringLiteral("usage: savorlane-cli search")},
        {"login without a password", args("login a@example.org"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli login")},
        {"login with nothing on standard input", args("login a@example.org --password-stdin"), Fresh, {}, {},
         QStringLiteral("no password on standard input")},
        {"login with a password and --password-stdin", args("login a@example.org secret --password-stdin"), Fresh, {}, {},
         QStringLiteral("usage: savorlane-cli login")},
        {"register without anything", args("register"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli register")},
        {"logout with an argument", args("logout now"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli logout")},
        {"whoami with an argument", args("whoami me"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli whoami")},
        {"windows without a postal code", args("windows"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli windows")},
        {"discount without a code", args("discount"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli discount")},
        {"order without a file", args("order"), Prepared, {}, {}, QStringLiteral("usage: savorlane-cli order")},
        {"download without a recipe", args("download"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli download")},
        {"queue with an argument", args("queue all"), Fresh, {}, {}, QStringLiteral("usage: savorlane-cli queue")},
        {"order file missing", order(QStringLiteral("/nonexistent/order.json")), Prepared, {}, {}, QStringLiteral("cannot read /nonexistent/order.json")},
        {"order file not JSON", order(writeFile(QStringLiteral("broken.json"), "{\"recipe\":")), Prepared, {}, {}, QStringLiteral("is not JSON")},
        {"order window not an index", order(writeOrder(QStringLiteral("word.json"), {{QStringLiteral("window"), QStringLiteral("first")}})), Prepared, {}, {},
         QStringLiteral("\"window\" is not an index")},
        {"order date not a date", order(writeOrder(QStringLiteral("date.json"), {{QStringLiteral("delivery_date"), QStringLiteral("15/12/2026")}})), Prepared, {},
         {}, QStringLiteral("\"delivery_date\" is not a date")},
        // Unknown things.
        {"download of an unknown recipe", args("download no-such-recipe"), Prepared, {}, {}, QStringLiteral("no recipe \"no-such-recipe\"")},
        {"download before any sync", args("download roast-chicken-lemon"), Fresh, {}, {}, QStringLiteral("no recipe \"roast-chicken-lemon\"")},
        {"order of an unknown recipe", order(writeOrder(QStringLiteral("recipe.json"), {{QStringLiteral("recipe"), QStringLiteral("no-such-recipe")}})), Prepared,
         {}, {}, QStringLiteral("no recipe \"no-such-recipe\"")},
        {"order of an unknown pantry product", order(writeOrder(QStringLiteral("pantry.json"), {{QStringLiteral("pantry"), QJsonArray{QStringLiteral("no-such-uuid")}}})),
         Prepared, {}, {}, QStringLiteral("no pantry product \"no-such-uuid\"")},
        {"order signed out", order(valid), Fresh, {}, {}, QStringLiteral("sign in first")},
        {"data root that is a file", args("list current"), Unusable, {}, {}, QStringLiteral("cannot open the catalogue store")},
        // The service refuses.
        {"login with a wrong password", args("login failures@example.org wrong-password"), Prepared, {}, {}, QStringLiteral("login failed: ")},
        {"register a taken address", {QStringLiteral("register"), email, QStringLiteral("longpassword")}, Fresh, {}, {},
         QStringLiteral("registration failed: An account with this e-mail address exists.")},
        // A session the service no longer knows (401) ends here as a success; any other refusal fails.
        {"logout refused by the service", args("logout"), Prepared, {},
         {{QStringLiteral("path"), QStringLiteral("/api/logout")}, {QStringLiteral("fail"), 1}, {QStringLiteral("status"), 503}},
         QStringLiteral("logout failed: ")},
        {"windows where nothing is delivered", args("windows 99999"), Prepared, {}, {}, QStringLiteral("looking up delivery windows for 99999 failed: ")},
        {"unknown promotion code", args("discount NOSUCHCODE"), Prepared, {}, {}, QStringLiteral("looking up the promotion code NOSUCHCODE failed: ")},
        {"sync whose current week fails", args("sync"), Prepared, {}, {{QStringLiteral("path"), QStringLiteral("/api/recipes/current")}, {QStringLiteral("fail"), 1}},
         QStringLiteral("fetching the current week's menu failed: ")},
        {"sync whose previous week fails", args("sync"), Prepared, {}, {{QStringLiteral("path"), QStringLiteral("/api/recipes/previous")}, {QStringLiteral("fail"), 1}},
         QStringLiteral("fetching the previous week's menu failed: ")},
        {"order with an unknown promotion code", order(writeOrder(QStringLiteral("promo.json"), {{QStringLiteral("promo"), QStringLiteral("NOSUCHCODE")}})),
         Prepared, {}, {}, QStringLiteral("looking up the promotion code NOSUCHCODE failed: ")},
        {"order of a window that is not offered", order(writeOrder(QStringLiteral("window.json"), {{QStringLiteral("window"), 7}})), Prepared, {}, {},
         QStringLiteral("window 7 does not exist: 10001 offers")},
        {"order with a declined card",
         order(writeOrder(QStringLiteral("declined.json"), {{QStringLiteral("card"), QJsonObject{{QStringLiteral("number"), QStringLiteral("4000000000000002")},
                                                                                               {QStringLiteral("expiration"), QStringLiteral("12/39")},
                                                                                               {QStringLiteral("cvc"), QStringLiteral("123")}}}})),
         Prepared, {}, {}, QStringLiteral("the order failed: The card was declined. (PaymentProcessingError)")},
        {"class package not found", args("download beef-bulgogi-bowls"), PreparedCopy, {},
         {{QStringLiteral("path"), QStringLiteral("/content/beef/bulgogi/bowls/steps.zip")}, {QStringLiteral("fail"), 100}, {QStringLiteral("status"), 404}},
         QStringLiteral("the class of beef-bulgogi-bowls did not download; it stays queued")},
        {"class package that is not an archive", args("download duck-cherry-sauce"), PreparedCopy, {},
         {{QStringLiteral("path"), QStringLiteral("/content/duck/cherry/sauce/steps.zip")}, {QStringLiteral("fail"), 100}, {QStringLiteral("status"), 200},
          {QStringLiteral("body"), QStringLiteral("not a zip archive")}},
         QStringLiteral("the class package of duck-cherry-sauce arrived but did not unpack")},
        // The service cannot be reached.
        {"sync, unreachable", args("sync"), Prepared, unreachable, {}, QStringLiteral("the catalogue update failed: the service at ") + closed},
        {"sync waiting for assets, unreachable", args("sync --wait-assets"), Prepared, unreachable, {}, QStringLiteral("could not be reached")},
        {"login, unreachable", args("login failures@example.org longpassword"), Prepared, unreachable, {}, QStringLiteral("login failed: the service at ")},
        {"register, unreachable", args("register someone@example.org longpassword"), Fresh, unreachable, {}, QStringLiteral("registration failed: the service at ")},
        {"logout, unreachable", args("logout"), Prepared, unreachable, {}, QStringLiteral("logout failed: the service at ")},
        {"windows, unreachable", args("windows 10001"), Prepared, unreachable, {}, QStringLiteral("looking up delivery windows for 10001 failed: the service at ")},
        {"discount, unreachable", args("discount TENOFF"), Prepared, unreachable, {}, QStringLiteral("looking up the promotion code TENOFF failed: the service at ")},
        {"order, unreachable", order(valid), Prepared, unreachable, {}, QStringLiteral("looking up delivery windows for 10001 failed: the service at ")},
        {"download, unreachable", args("download pork-carnitas-tacos"), PreparedCopy, unreachable, {}, QStringLiteral("the class of pork-carnitas-tacos did not download")},
    };
    for (const Case &c : cases) {
        // The rule has to reach the service before the tool starts, or the request it is meant for
        // could already have been answered.
        if (!c.rule.isEmpty())
            server.control(QStringLiteral("rule"), c.rule);
        // A PreparedCopy case comes out of this chain as `unusable` for a moment; the block below
        // gives it its real folder.
        home = c.home == Prepared ? prepared : c.home == Fresh ? fresh : unusable;
        if (c.home == PreparedCopy) {
            // The target "home" must not exist yet: cp then creates it as the copy itself, whereas
            // into an existing folder it would put the prepared root one level deeper, and the
            // tool would find no catalogue or session. The -a option copies subfolders too and
            // keeps permissions and times.
            home = TestSupport::makeTempDir(QStringLiteral("cli-copy")) + QStringLiteral("/home");
            ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), prepared, home}), 0);
        }
        const CliRun run = cli(c.arguments, c.environment);
        // These checks do not end the loop, so one run reports every case that goes wrong, and the
        // situation in the message tells which.
        EXPECT_EQ(run.status, 1) << c.situation;
        EXPECT_TRUE(isOneLine(run.error)) << c.situation << ": " << run.error.toStdString();
        EXPECT_TRUE(run.error.contains(c.says)) << c.situation << ": " << run.error.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.situation << ": " << run.out.toStdString();
    }

    // The last case left `home` at its own copy, so the closing checks must be pointed back at the
    // prepared root first.
    home = prepared;
    const QJsonObject account = cli({QStringLiteral("whoami")}).json.object();
    EXPECT_TRUE(account.value(QStringLiteral("signed_in")).toBool()) << "no failure signed the account out";
    EXPECT_EQ(account.value(QStringLiteral("email")).toString(), email);
    // The documents are compared whole, so a recipe added, lost, altered or moved to another place
    // in the list counts as a change.
    EXPECT_EQ(cli({QStringLiteral("list"), QStringLiteral("library")}).json, libraryBefore.json) << "no failure changed the catalogue";
    EXPECT_TRUE(cli({QStringLiteral("list"), QStringLiteral("downloads")}).json.array().isEmpty()) << "no failed class counts as downloaded";
}

// Each command that works prints its JSON and nothing on standard error.
TEST_F(Cli, SuccessesPrintJsonAndNothingOnStandardError)
{
    prepareHome(QStringLiteral("successes@example.org"));
    // The cases share one session and run in this order. Both logouts stand last because they end
    // it: `whoami` before them has to see a signed-in account, and the second logout needs the
    // first to have happened.
    const struct {
        QStringList arguments;
        // Looked for in the raw text, since `help` prints usage text and no JSON. The match
        // includes spacing: "signed_in": true has a blank after the colon, so a switch to compact
        // JSON would fail here though the values were right.
        const char *shows;
    } cases[] = {
        {{QStringLiteral("sync")}, "\"last_updated\""},
        {{QStringLiteral("list"), QStringLiteral("current")}, "\"is_promo\""},
        {{QStringLiteral("search"), QStringLiteral("salmon")}, "\"miso-glazed-salmon\""},
        {{QStringLiteral("whoami")}, "\"signed_in\": true"},
        {{QStringLiteral("windows"), QStringLiteral("10001")}, "\"DeliveryWindow\""},
        {{QStringLiteral("discount"), QStringLiteral("TENOFF")}, "\"Discount\""},
        {{QStringLiteral("queue")}, "\"still\""},
        {{QStringLiteral("help")}, "usage: savorlane-cli COMMAND"},
        {{QStringLiteral("logout")}, "\"signed_in\": false"},
        // Again: the service no longer knows the session (401), which ends here as well.
        {{QStringLiteral("logout")}, "\"signed_in\": false"},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.arguments);
        const std::string command = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, 0) << command << ": " << run.error.toStdString();
        EXPECT_TRUE(run.error.isEmpty()) << command << ": " << run.error.toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String(c.shows))) << command << ": " << run.out.toStdString();
    }
}

// A sync that refreshed the catalogue but could not fetch the pictures it was told to wait for
// fails, and says that the catalogue itself is up to date.
TEST_F(Cli, SyncWaitingForAssetsFailsWhenTheyDoNotArrive)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    // Only the content address is closed. The API address stays as it was, so the catalogue
    // arrives and the pictures alone fail, which is the mixture this message is for.
    const CliRun run = cli({QStringLiteral("sync"), QStringLiteral("--wait-assets")}, {QStringLiteral("SAVORLANE_CONTENT_BASE=") + closedBase()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(isOneLine(run.error)) << run.error.toStdString();
    // The count is part of the expected text, so a sample menu with more or fewer stills and
    // previews needs another number here.
    EXPECT_TRUE(run.error.contains(QLatin1String("the catalogue is up to date, but 10 of the weekly stills and previews did not download")))
        << run.error.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // Exit status 1 does not mean that nothing was stored: a new process still finds the current
    // week that this sync fetched.
    EXPECT_FALSE(cli({QStringLiteral("list"), QStringLiteral("current")}).json.array().isEmpty());
}

// A class download killed mid-transfer comes back from the queue file at the next run and
// completes; nothing counts as downloaded before the package has unpacked.
TEST_F(Cli, DownloadSurvivesAKilledProcessAndQueueShowsWhatIsLeft)
{
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    ASSERT_EQ(cli({QStringLiteral("sync")}).status, 0);
    const QString hrid = QStringLiteral("roast-chicken-lemon");
    const QString remote = QStringLiteral("/content/roast/chicken/lemon/steps.zip");
    // Slows this one package down, so that the transfer is still running when the process is
    // killed. The rule must be in place before the download starts.
    server.control(QStringLiteral("rule"), {{QStringLiteral("path"), remote}, {QStringLiteral("throttle"), 20000}});

    // Started by hand because cli() returns only when the tool has ended or its time is up, and
    // this run has to be killed in between. It gets the same data root that cli() would give it.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SAVORLANE_HOME"), home);
    first.setProcessEnvironment(env);
    // The sync above used the same data root and may have left a queue file there. Comparing with
    // this moment tells the two apart: a file last written one second before the start does not
    // count, one written after it does.
    const QDateTime started = QDateTime::currentDateTime();
    first.start(QStringLiteral(SAVORLANE_CLI), {QStringLiteral("download"), hrid});
    // Killed once this run has written its queue file and the service has begun sending the package.
    const auto underWay = [&] {
        const QFileInfo queueFile(home + QStringLiteral("/support/download_queue.dat"));
        // The service's own log shows how far the transfer is. A request that is logged but has
        // `sent` at 0 is not enough, since a kill at that point would not cut off any data.
        const QJsonArray log = server.requests();
        return queueFile.exists() && queueFile.lastModified() >= started && std::any_of(log.begin(), log.end(), [&](const QJsonValue &entry) {
            return entry.toObject().value(QStringLiteral("path")).toString() == remote && entry.toObject().value(QStringLiteral("sent")).toInteger() > 0;
        });
    };
    // Asks again every 50 ms for at most 20 seconds. When the time runs out the loop just ends,
    // and the check after it turns that into a failure.
    const QDeadlineTimer deadline(20000);
    while (!underWay() && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(underWay()) << "the transfer started";
    // On Unix this is SIGKILL, which a process cannot catch, so the tool gets no chance to save
    // anything on its way out. What `queue` shows next must have been on disk already.
    first.kill();
    // Waits until the process is really gone, so that the next one does not share the data root
    // with it.
    first.waitForFinished();

    const CliRun queued = cli({QStringLiteral("queue")});
    ASSERT_EQ(queued.status, 0) << queued.error.toStdString();
    // The sync queued the weekly stills too; the class package leads as the active item.
    ASSERT_FALSE(queued.json.array().isEmpty());
    // Taken from the front of the list, so the checks below also cover the order: the interrupted
    // class has to come before the stills.
    const QJsonObject item = queued.json.array().first().toObject();
    EXPECT_EQ(item.value(QStringLiteral("id")).toString(), hrid);
    EXPECT_EQ(item.value(QStringLiteral("asset")).toString(), QStringLiteral("class"));
    EXPECT_TRUE(item.value(QStringLiteral("active")).toBool());
    EXPECT_EQ(item.value(QStringLiteral("status")).toString(), QStringLiteral("queued")) << "a transfer cut off starts again";
    EXPECT_TRUE(cli({QStringLiteral("list"), QStringLiteral("downloads")}).json.array().isEmpty()) << "nothing stale is downloaded";

    // Has to come before the second download, because cli() gives that one no more than two
    // minutes to finish.
    server.control(QStringLiteral("reset"));
    const CliRun downloaded = cli({QStringLiteral("download"), hrid});
    ASSERT_EQ(downloaded.status, 0) << downloaded.error.toStdString();
    const QString folder = downloaded.json.object().value(QStringLiteral("path")).toString();
    // The names come from unzip reading the sample archive directly, not from the tool's own
    // unpacking, so a file that the tool left out is noticed. With -Z1 it prints one entry name
    // per line and nothing else.
    QByteArray listing;
    ASSERT_TRUE(ZipFixtures::runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/steps.zip")},
                                     home, &listing));
    int files = 0;
    // Folder entries end in '/' and have no content to compare, and the final line break leaves an
    // empty last piece: "a.txt\nimg/\n" splits into three parts, of which only a.txt is checked.
    for (const QByteArray &name : listing.split('\n')) {
        if (name.isEmpty() || name.endsWith('/'))
            continue;
        // With -p unzip writes the entry's bare content to standard output, so the comparison is
        // byte for byte.
        QByteArray packed;
        ASSERT_TRUE(ZipFixtures::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), DevServer::sampleCatalogue() + QStringLiteral("/content/roast/chicken/lemon/steps.zip"), QString::fromUtf8(name)},
                                         home, &packed));
        EXPECT_EQ(ZipFixtures::readFile(folder + QLatin1Char('/') + QString::fromUtf8(name)), packed) << name.toStdString();
        ++files;
    }
    // Shows that the loop had something to compare; with an empty listing it would have passed
    // without a single check.
    EXPECT_GT(files, 3);
    // Nothing is left over, so the stills that the sync had queued are gone from the queue along
    // with the class.
    EXPECT_TRUE(cli({QStringLiteral("queue")}).json.array().isEmpty());
    // One entry, not two: the run that was killed and the run that finished count as a single
    // download.
    EXPECT_EQ(cli({QStringLiteral("list"), QStringLiteral("downloads")}).json.array().size(), 1);
}
