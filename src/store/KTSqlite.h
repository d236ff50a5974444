#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Thin owners of SQLite's C handles. Every value reaches SQL as a bound parameter.
class KTSqliteStatement
{
public:
    KTSqliteStatement() = default;
    KTSqliteStatement(sqlite3 *db, const QString &sql);
    ~KTSqliteStatement();
    KTSqliteStatement(KTSqliteStatement &&other) noexcept;
    KTSqliteStatement &operator=(KTSqliteStatement &&other) noexcept;

    bool isValid() const { return statement != nullptr; }
    // Binds by 1-based position: null, bool, integers, floating point, text and bytes.
    void bind(int position, const QVariant &value);
    void bindInt64(int position, qint64 value);
    // Steps once: true while a row is available.
    bool step();
    // Runs to completion; false on an error.
    bool exec();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;

    QString error() const;

private:
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int lastResult = 0;
};

class KTSqliteDatabase
{
public:
    // Opens (creating when asked) the file in WAL mode; check isOpen() and error().
    KTSqliteDatabase(const QString &path, bool create);
    ~KTSqliteDatabase();
    KTSqliteDatabase(const KTSqliteDatabase &) = delete;
    KTSqliteDatabase &operator=(const KTSqliteDatabase &) = delete;

    bool isOpen() const { return db != nullptr; }
    QString error() const { return lastError; }
    sqlite3 *handle() const { return db; }

    // Runs statements without parameters (schema text of our own, never outside input).
    bool execute(const QString &sql);
    KTSqliteStatement prepare(const QString &sql);
    // A statement prepared once and kept for the life of the connection; the caller leaves it
    // reset, so that it holds no read transaction open between uses.
    KTSqliteStatement &cached(const QString &sql);
    int userVersion();
    qint64 lastInsertRowId() const;

private:
    sqlite3 *db = nullptr;
    QString lastError;
    // std::map keeps its elements in place, so references handed out stay valid.
    std::map<QString, KTSqliteStatement> statements;
};
