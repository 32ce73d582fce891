#pragma once
// A connection to an SQLite file in WAL mode: readers go on while one writer commits, and a
// commit is on disk (synchronous=FULL) before the server answers.

#include <map>
#include <string>

#include "sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    SqlResult run(const char* name, std::string_view sql, const std::vector<SqlValue>& params) override;
    void script(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    [[noreturn]] void fail(const std::string& what, int code) const;
    sqlite3_stmt* statement(const char* name, std::string_view sql);

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace server
