// An SQLite file in WAL mode: readers go on while one writer commits, and a commit is on disk
// (synchronous=FULL) before the server answers.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "sql.h"

namespace server {
namespace {

// A transaction that writes takes SQLite's write lock at once, so that two writers never
// deadlock upgrading from a read.
constexpr SqlDialect kSqlite{"BLOB", "BEGIN IMMEDIATE"};
constexpr int kOpenAttempts = 40;  // about 0.8 s of waiting

class SqliteConnection : public SqlConnection {
public:
    // Called through openSqliteConnection, which hands the object out as a plain SqlConnection.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqlResult run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) override;
    void script(std::string_view sql) override;

private:
    // SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, also when it
    // rolls back by itself after an error, so asking the library is more reliable than keeping a
    // flag here.
    bool idle() const override { return sqlite3_get_autocommit(db_) != 0; }
    [[noreturn]] void fail(const std::string& what, int code) const;
    sqlite3_stmt* statement(const char* name, std::string_view sql);

    sqlite3* db_ = nullptr;
    // Prepared statements by name, owned here until the destructor finalizes them. The transparent
    // std::less<> lets find() compare a const char* without building a std::string.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

SqliteConnection::SqliteConnection(const std::string& path) : SqlConnection(kSqlite) {
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use one object
    // at the same time.
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still yields a handle. Its message has to be copied before the close,
    // and the close has to happen here, since the destructor does not run when a constructor
    // throws. Closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        std::string what = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close(db_);
        throw SqlError(what, false);
    }
    // Writers wait for each other rather than fail at once.
    sqlite3_busy_timeout(db_, 5000);
    // A fresh file's switch to WAL wants the file to itself, and SQLite answers "locked" there
    // without waiting: servers opening one fresh file together try again.
    for (int attempt = 1;; ++attempt) {
        try {
            script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
            return;
        } catch (const SqlError& e) {
            // The waits grow by 1 ms each: 1 + 2 + ... + 39 = 780 ms before the 40th attempt,
            // whose failure is passed on. An error that is not retryable ends the loop at once.
            if (!e.retryable() || attempt >= kOpenAttempts) {
                sqlite3_close(db_);
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
    }
}

SqliteConnection::~SqliteConnection() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is still alive, and
    // the connection would stay open.
    for (auto& [name, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
// 0xff = 5, SQLITE_BUSY, and so counts as retryable. The uniqueness test needs the full extended
// code. The message is read from the connection, so call this before other work on it replaces the
// error.
void SqliteConnection::fail(const std::string& what, int code) const {
    int primary = code & 0xff;
    bool retryable = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    bool unique = code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
    throw SqlError(what + ": " + sqlite3_errmsg(db_), retryable, unique);
}

// The name alone is the key: on a hit `sql` is not looked at, so one name must stand for one text.
// A failed prepare throws before anything is cached, and the next call prepares again.
sqlite3_stmt* SqliteConnection::statement(const char* name, std::string_view sql) {
    auto it = statements_.find(name);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(std::string("cannot prepare ") + name, sqlite3_extended_errcode(db_));
    statements_.emplace(name, stmt);
    return stmt;
}

SqlResult SqliteConnection::run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt = statement(name, sql);
    // A statement that was stepped must be reset before it takes new bindings. The reset keeps the
    // old values, which may point into the parameters of an earlier call, so they are cleared
    // separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // $1, $2, ... are named parameters to SQLite: bound by their names, in any order and reused.
    for (std::size_t i = 0; i < params.size(); ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "$%zu", i + 1);
        // SQLite numbers named parameters by first appearance: in "SET name = $2 WHERE id = $1",
        // $2 has index 1 and $1 has index 2. Binding by position would swap them. Index 0 means
        // the text does not use this parameter.
        int index = sqlite3_bind_parameter_index(stmt, key);
        if (index == 0) continue;
        const SqlValue& v = params[i];
        int rc = SQLITE_OK;
        switch (v.kind) {
            case SqlValue::Kind::Null:
                rc = sqlite3_bind_null(stmt, index);
                break;
            case SqlValue::Kind::Integer:
                rc = sqlite3_bind_int64(stmt, index, v.integer);
                break;
            case SqlValue::Kind::Text:
                // SQLITE_STATIC makes SQLite read the caller's bytes in place. That holds because
                // `params` outlives the stepping below; text and blobs are not copied.
                rc = sqlite3_bind_text64(stmt, index, v.text.data(), v.text.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            case SqlValue::Kind::Bytes:
                rc = sqlite3_bind_blob64(stmt, index, v.text.data(), v.text.size(), SQLITE_STATIC);
                break;
        }
        if (rc != SQLITE_OK) fail(std::string("cannot bind ") + name, rc);
    }
    SqlResult result;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // The code is taken before the reset, which ends the failed statement so that it no
            // longer holds locks when the caller rolls back.
            int code = sqlite3_extended_errcode(db_);
            sqlite3_reset(stmt);
            fail(name, code);
        }
        SqlRow row;
        int n = sqlite3_column_count(stmt);
        row.columns.reserve(n);
        for (int c = 0; c < n; ++c) {
            int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_NULL) {
                row.columns.emplace_back();
            } else if (type == SQLITE_BLOB) {
                auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                // A zero-length blob comes back as a null pointer, and std::string must not be
                // built from one, hence the "" with length 0.
                row.columns.emplace_back(std::string(p ? p : "", sqlite3_column_bytes(stmt, c)));
            } else {
                // Integers and floats arrive here too and are converted to text. The length is
                // asked for after the conversion, so that it measures the converted form.
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.columns.emplace_back(std::string(p, sqlite3_column_bytes(stmt, c)));
            }
        }
        result.rows.push_back(std::move(row));
    }
    // SQLite keeps this count from the latest INSERT, UPDATE or DELETE on the connection, so it
    // describes this statement just when it is one of those.
    result.changed = sqlite3_changes64(db_);
    sqlite3_reset(stmt);
    return result;
}

void SqliteConnection::script(std::string_view sql) {
    // sqlite3_exec needs a terminating NUL, which a string_view does not promise.
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // sqlite3_exec allocates the message, so it is copied before being freed; freeing null is
        // harmless.
        std::string what = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        bool retryable = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        throw SqlError("script: " + what, retryable);
    }
}

}  // namespace

std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace server
