#pragma once
// The few things the store asks of a database: prepared statements with numbered parameters
// ($1, $2, ... in the SQL text, for SQLite and PostgreSQL alike), rows as text, transactions.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Bytes that go to a blob column (the run files), not text.
struct Blob {
    std::string bytes;
};

// A statement's parameter: null, an integer, text or bytes.
struct SqlValue {
    enum class Kind { Null, Integer, Text, Bytes };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::string text;  // the text or the bytes

    SqlValue(std::nullptr_t) {}
    SqlValue(std::int64_t v) : kind(Kind::Integer), integer(v) {}
    SqlValue(std::string v) : kind(Kind::Text), text(std::move(v)) {}
    SqlValue(Blob v) : kind(Kind::Bytes), text(std::move(v.bytes)) {}
};

struct SqlRow {
    std::vector<std::optional<std::string>> columns;  // blobs as their raw bytes

    bool isNull(std::size_t i) const { return !columns.at(i).has_value(); }
    const std::string& text(std::size_t i) const;
    std::int64_t integer(std::size_t i) const;
};

struct SqlResult {
    std::vector<SqlRow> rows;
    std::int64_t changed = 0;  // rows an INSERT, UPDATE or DELETE touched
};

// A failed statement. `retryable` marks a conflict between concurrent transactions (a busy
// SQLite file, a serialization failure on PostgreSQL): the whole transaction may run again.
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& what, bool retryable, bool uniqueViolation = false)
        : std::runtime_error(what), retryable_(retryable), uniqueViolation_(uniqueViolation) {}
    bool retryable() const { return retryable_; }
    bool uniqueViolation() const { return uniqueViolation_; }

private:
    bool retryable_;
    bool uniqueViolation_;
};

// What the engines' SQL differs in, and nothing else: the type of a bytes column, and how a
// transaction that writes begins.
struct SqlDialect {
    const char* blobType;
    const char* beginWrite;
};

// A connection to one of the engines (sqlite_connection.cpp, pg_connection.cpp): the store and
// the schema talk to this alone.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const SqlDialect& dialect() const { return dialect_; }
    // Runs a statement prepared once per connection under `name`; `sql` is read the first time.
    virtual SqlResult run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) = 0;
    // Runs a script of statements without parameters (the schema's migrations).
    virtual void script(std::string_view sql) = 0;

    // A transaction that writes.
    void begin() { script(dialect_.beginWrite); }
    void commit() { script("COMMIT"); }
    // Ends the transaction a failed statement left open, if any. It throws when even that fails:
    // such a connection is beyond use.
    void rollback() {
        if (!idle()) script("ROLLBACK");
    }

protected:
    explicit SqlConnection(const SqlDialect& dialect) : dialect_(dialect) {}
    // Outside any transaction, and sound.
    virtual bool idle() const = 0;

private:
    const SqlDialect& dialect_;
};

// Opens a connection to `target`: a file path (SQLite) or a postgresql:// address.
std::unique_ptr<SqlConnection> openSqlConnection(const std::string& target);
bool isPostgresTarget(const std::string& target);

// The engines behind it.
std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path);
std::unique_ptr<SqlConnection> openPgConnection(const std::string& address);

}  // namespace server
