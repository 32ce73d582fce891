// PostgreSQL through libpq: statements prepared once per connection, blobs sent as binary
// parameters (bytea), every result read as text.

#include <libpq-fe.h>

#include <cstring>
#include <set>

#include "sql.h"

namespace server {
namespace {

// PQftype reports this type for a bytea column; run() decodes those columns from hex and copies
// every other one as it came.
constexpr unsigned kByteaOid = 17;
// SqlConnection keeps a reference to its dialect, not a copy, so this must outlive every
// connection: a constant at namespace scope, never a local.
constexpr SqlDialect kPostgres{"BYTEA", "BEGIN"};

// Conflicts between concurrent transactions that a retry of the whole transaction resolves:
// serialization failures and deadlocks (what distributed engines answer routinely).
bool retryableState(const char* state) {
    // An error raised on the client's side, such as a lost connection, carries no SQLSTATE: a null
    // state counts as not retryable.
    return state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
}

// Takes ownership of `result` and clears it, so callers must not touch it after a failure. When
// libpq returned no result at all, the message comes from the connection instead.
[[noreturn]] void fail(const std::string& what, PGresult* result, pg_conn* conn) {
    // This points into `result`, so both flags have to be worked out before PQclear below.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    bool retryable = retryableState(state);
    // A unique violation is flagged apart from the retryable conflicts, since the same insert
    // would meet the same key again.
    bool unique = state && std::strcmp(state, "23505") == 0;
    if (result) PQclear(result);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw SqlError(what + ": " + message, retryable, unique);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// bytea in text form: "\x" and two hex digits a byte.
std::string decodeBytea(const char* text, int length) {
    std::string out;
    if (length < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, length);
    out.reserve((length - 2) / 2);
    for (int i = 2; i + 1 < length; i += 2) {
        out.push_back(static_cast<char>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
    }
    return out;
}

// Owns one libpq connection from constructor to destructor. `prepared_` mirrors the statements
// that exist in that server session, so it is only valid together with `conn_`.
class PgConnection : public SqlConnection {
public:
    explicit PgConnection(const std::string& address);
    ~PgConnection() override { PQfinish(conn_); }
    SqlResult run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) override;
    void script(std::string_view sql) override;

private:
    // A broken connection is not idle either: its rollback fails, and the store replaces it.
    bool idle() const override { return PQtransactionStatus(conn_) == PQTRANS_IDLE; }

    pg_conn* conn_ = nullptr;
    // std::less<> lets run() look up a `const char*` without building a string.
    std::set<std::string, std::less<>> prepared_;
};

PgConnection::PgConnection(const std::string& address) : SqlConnection(kPostgres) {
    conn_ = PQconnectdb(address.c_str());
    // The destructor does not run for a constructor that throws, so the connection is finished by
    // hand here, after its error text has been copied out of it.
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string what = PQerrorMessage(conn_);
        PQfinish(conn_);
        while (!what.empty() && what.back() == '\n') what.pop_back();
        throw SqlError("cannot connect to PostgreSQL: " + what, false);
    }
    // Keeps notices away, such as the one for CREATE TABLE IF NOT EXISTS on a table that is there,
    // which libpq prints to stderr by default.
    script("SET client_min_messages = warning");
}

SqlResult PgConnection::run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) {
    // Later calls go by the name alone and ignore `sql`, so one name must always stand for one
    // statement.
    if (!prepared_.count(name)) {
        std::string text(sql);
        // No parameter types are given: the server infers them from the statement.
        PGresult* r = PQprepare(conn_, name, text.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(std::string("cannot prepare ") + name, r, conn_);
        PQclear(r);
        // Remembered only once the server has accepted it, so a failed prepare is tried again on
        // the next call.
        prepared_.emplace(name);
    }
    // Sized up front and never grown, because `values` points into these strings until the
    // statement has run.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size());
    std::vector<int> formats(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const SqlValue& v = params[i];
        switch (v.kind) {
            case SqlValue::Kind::Null:
                values[i] = nullptr;
                break;
            case SqlValue::Kind::Integer:
                texts[i] = std::to_string(v.integer);
                values[i] = texts[i].c_str();
                break;
            case SqlValue::Kind::Text:
                values[i] = v.text.c_str();
                break;
            case SqlValue::Kind::Bytes:
                values[i] = v.text.data();
                lengths[i] = static_cast<int>(v.text.size());
                // Format 1 is binary, where libpq needs the length and zero bytes pass through.
                // The other kinds stay at format 0, text that ends at its zero byte.
                formats[i] = 1;
                break;
        }
    }
    PGresult* r =
        PQexecPrepared(conn_, name, static_cast<int>(params.size()), values.data(), lengths.data(), formats.data(), 0);
    ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(name, r, conn_);
    SqlResult result;
    int rows = PQntuples(r), cols = PQnfields(r);
    result.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        SqlRow row;
        row.columns.reserve(cols);
        for (int c = 0; c < cols; ++c) {
            // PQgetvalue gives an empty string for a null, so null must be asked for first to stay
            // distinct from empty text.
            if (PQgetisnull(r, i, c)) {
                row.columns.emplace_back();
            } else if (PQftype(r, c) == kByteaOid) {
                row.columns.emplace_back(decodeBytea(PQgetvalue(r, i, c), PQgetlength(r, i, c)));
            } else {
                row.columns.emplace_back(std::string(PQgetvalue(r, i, c), PQgetlength(r, i, c)));
            }
        }
        result.rows.push_back(std::move(row));
    }
    // This text belongs to the result and is read before PQclear; it is empty for commands that
    // count no rows.
    const char* tuples = PQcmdTuples(r);
    result.changed = tuples && *tuples ? std::atoll(tuples) : 0;
    PQclear(r);
    return result;
}

// PQexec accepts several statements separated by semicolons, stops at the first that fails and
// returns the last result. begin(), commit() and rollback() also come through here.
void PgConnection::script(std::string_view sql) {
    std::string text(sql);
    PGresult* r = PQexec(conn_, text.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) fail("script", r, conn_);
    PQclear(r);
}

}  // namespace

std::unique_ptr<SqlConnection> openPgConnection(const std::string& address) {
    return std::make_unique<PgConnection>(address);
}

}  // namespace server
