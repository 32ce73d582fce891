#pragma once
// A connection to PostgreSQL through libpq: statements prepared once per connection, blobs
// sent as binary parameters (bytea), every result read as text.

#include <set>
#include <string>

#include "sql.h"

struct pg_conn;

namespace server {

class PgConnection : public SqlConnection {
public:
    explicit PgConnection(const std::string& address);
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    SqlResult run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) override;
    void script(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    pg_conn* conn_ = nullptr;
    std::set<std::string, std::less<>> prepared_;
};

}  // namespace server
