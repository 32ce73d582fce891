/*
 * Reads typed values out of text rows, and picks the engine by the target's prefix: whatever is
 * not a PostgreSQL address is taken as an SQLite path.
 */
#include "sql.h"

#include <charconv>

namespace server {

const std::string& SqlRow::text(std::size_t i) const {
    const auto& c = columns.at(i);
    if (!c) throw SqlError("column " + std::to_string(i) + " is null", false);
    return *c;
}

std::int64_t SqlRow::integer(std::size_t i) const {
    // Null already throws in text().
    const std::string& t = text(i);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be a number in range: "12a" and "" both throw.
    if (ec != std::errc() || end != t.data() + t.size())
        throw SqlError("column " + std::to_string(i) + " is no integer: " + t, false);
    return v;
}

bool isPostgresTarget(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SqlConnection> openSqlConnection(const std::string& target) {
    return isPostgresTarget(target) ? openPgConnection(target) : openSqliteConnection(target);
}

}  // namespace server
