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

enum class SqlDialect { Sqlite, Postgres };

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlDialect dialect() const = 0;
    // Runs a statement prepared once per connection under `name`; `sql` is read the first time.
    virtual SqlResult run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) = 0;
    // Runs a script of statements without parameters (the schema's migrations).
    virtual void script(std::string_view sql) = 0;
    // A transaction that writes: SQLite takes its write lock at once, so that two writers never
    // deadlock upgrading from a read.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Opens a connection to `target`: a file path (SQLite) or a postgresql:// address.
std::unique_ptr<SqlConnection> openSqlConnection(const std::string& target);
bool isPostgresTarget(const std::string& target);

}  // namespace server
