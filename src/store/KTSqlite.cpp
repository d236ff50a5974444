/*
 * Wraps one SQLite connection and its prepared statements so that destructors free the handles. A
 * statement is bound, stepped while it yields rows, read by column and then reset for its next
 * use. Nothing here reports failure by throwing: a failed open leaves no handle, and a failed
 * prepare leaves a statement that yields no rows. The connection is opened without SQLite's own
 * locking, so one thread at a time may use it and its statements.
 */
#include "KTSqlite.h"

#include "platform/KTLogging.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

KTSqliteStatement::KTSqliteStatement(sqlite3 *database, const QString &sql)
    : db(database)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK) {
        qCCritical(lcData).noquote() << "cannot prepare" << sql << ":" << sqlite3_errmsg(db);
        statement = nullptr;
    }
}

KTSqliteStatement::~KTSqliteStatement()
{
    sqlite3_finalize(statement);
}

// The source is left with null handles, so its destructor finalizes nothing; a plain copy would
// finalize the statement twice.
KTSqliteStatement::KTSqliteStatement(KTSqliteStatement &&other) noexcept
    : db(std::exchange(other.db, nullptr))
    , statement(std::exchange(other.statement, nullptr))
    , lastResult(other.lastResult)
{
}

KTSqliteStatement &KTSqliteStatement::operator=(KTSqliteStatement &&other) noexcept
{
    // Without this test a self-move would finalize the statement and then keep the dead handle.
    if (this != &other) {
        sqlite3_finalize(statement);
        db = std::exchange(other.db, nullptr);
        statement = std::exchange(other.statement, nullptr);
        lastResult = other.lastResult;
    }
    return *this;
}

void KTSqliteStatement::bind(int position, const QVariant &value)
{
    if (!statement)
        return;
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, position);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(statement, position, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, position, value.toDouble());
        return;
    case QMetaType::QDateTime:
        sqlite3_bind_int64(statement, position, value.toDateTime().toMSecsSinceEpoch());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local bytes are gone
        // before the statement runs.
        sqlite3_bind_blob64(statement, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    const QByteArray text = value.toString().toUtf8();
    sqlite3_bind_text64(statement, position, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void KTSqliteStatement::bindInt64(int position, qint64 value)
{
    if (statement)
        sqlite3_bind_int64(statement, position, value);
}

// False means either the end of the rows or an error; exec() tells them apart by lastResult.
bool KTSqliteStatement::step()
{
    if (!statement)
        return false;
    lastResult = sqlite3_step(statement);
    return lastResult == SQLITE_ROW;
}

bool KTSqliteStatement::exec()
{
    while (step()) {
    }
    const bool ok = statement && lastResult == SQLITE_DONE;
    reset();
    return ok;
}

void KTSqliteStatement::reset()
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    // A reset alone keeps the old bindings; clearing them makes a parameter left unbound next time
    // NULL instead of the previous run's value.
    sqlite3_clear_bindings(statement);
}

int KTSqliteStatement::columnCount() const
{
    return statement ? sqlite3_column_count(statement) : 0;
}

// Like the other column readers, this is meaningful only after step() returned true. Columns count
// from 0, whereas bind() counts from 1.
bool KTSqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

qint64 KTSqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(statement, column);
}

double KTSqliteStatement::real(int column) const
{
    return sqlite3_column_double(statement, column);
}

QString KTSqliteStatement::text(int column) const
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(statement, column)) : QString();
}

QString KTSqliteStatement::error() const
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database");
}

KTSqliteDatabase::KTSqliteDatabase(const QString &path, bool create)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so the message is read from
        // it before it is closed.
        lastError = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    // Waits up to 10 seconds for another connection's lock before failing; set first so that the
    // switch to WAL waits too.
    sqlite3_busy_timeout(db, 10000);
    // WAL lets the readers of other contexts run while the saving context writes; NORMAL
    // sync keeps every commit atomic and durable against a crash of the process.
    if (!execute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;"))) {
        sqlite3_close(db);
        db = nullptr;
    }
}

KTSqliteDatabase::~KTSqliteDatabase()
{
    // A connection with statements still prepared does not close.
    statements.clear();
    sqlite3_close(db);
}

bool KTSqliteDatabase::execute(const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    lastError = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    qCCritical(lcData).noquote() << "store statement failed:" << lastError;
    return false;
}

KTSqliteStatement KTSqliteDatabase::prepare(const QString &sql)
{
    return KTSqliteStatement(db, sql);
}

// The exact text is the key, so two uses of the same text share one statement: a loop over its
// rows must not run the same text inside.
KTSqliteStatement &KTSqliteDatabase::cached(const QString &sql)
{
    auto found = statements.find(sql);
    if (found == statements.end())
        found = statements.emplace(sql, prepare(sql)).first;
    return found->second;
}

// A newly created file reports 0, which leaves -1 to mean that no version could be read.
int KTSqliteDatabase::userVersion()
{
    auto statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? int(statement.int64(0)) : -1;
}

qint64 KTSqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db);
}
