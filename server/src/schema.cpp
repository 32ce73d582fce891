#include "schema.h"

#include <string>
#include <vector>

namespace server {
namespace {

struct Migration {
    int version;
    const char* sql;  // {blob} is the dialect's type for bytes
};

// Plain types, primary keys, secondary indexes and ON CONFLICT upserts only: what SQLite,
// PostgreSQL and the distributed engines that speak its protocol all take. Ids are random text
// made by the server, never a sequence, so that no two servers contend for one counter.
const std::vector<Migration> kMigrations = {
    {1,
     "CREATE TABLE players ("
     " id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, name TEXT, created_at BIGINT NOT NULL);"
     "CREATE TABLE tickets ("
     " id TEXT PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players (id), board TEXT NOT NULL,"
     " seed BIGINT NOT NULL, rules_version BIGINT NOT NULL, day BIGINT NOT NULL, issued_at BIGINT NOT NULL,"
     " state TEXT NOT NULL);"
     "CREATE TABLE runs ("
     " id TEXT PRIMARY KEY, ticket_id TEXT NOT NULL UNIQUE REFERENCES tickets (id),"
     " player_id TEXT NOT NULL REFERENCES players (id), board TEXT NOT NULL, distance BIGINT NOT NULL,"
     " frames BIGINT NOT NULL, ranked_at BIGINT NOT NULL, file {blob} NOT NULL);"
     "CREATE TABLE bests ("
     " board TEXT NOT NULL, period TEXT NOT NULL, period_key BIGINT NOT NULL, player_id TEXT NOT NULL,"
     " distance BIGINT NOT NULL, reached_at BIGINT NOT NULL, run_id TEXT NOT NULL,"
     " PRIMARY KEY (board, period, period_key, player_id));"
     "CREATE INDEX bests_order ON bests (board, period, period_key, distance DESC, reached_at, run_id);"},
    // The achievements a player's game has unlocked, kept beside the game's own copy.
    {2,
     "CREATE TABLE achievements ("
     " player_id TEXT NOT NULL REFERENCES players (id), achievement TEXT NOT NULL, unlocked_at BIGINT NOT NULL,"
     " PRIMARY KEY (player_id, achievement));"},
};

std::string forDialect(const char* sql, const SqlDialect& dialect) {
    std::string text = sql;
    const std::string blob = dialect.blobType;
    for (std::size_t at = text.find("{blob}"); at != std::string::npos; at = text.find("{blob}", at)) {
        text.replace(at, 6, blob);
    }
    return text;
}

int appliedVersion(SqlConnection& c) {
    auto r = c.run("schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    return static_cast<int>(r.rows.at(0).integer(0));
}

}  // namespace

int latestSchemaVersion() {
    return kMigrations.back().version;
}

void migrate(SqlConnection& c) {
    // Two servers creating the table at the same moment: PostgreSQL fails one of them on its
    // catalogue's key, and the table is there the next time.
    for (int attempt = 0;; ++attempt) {
        try {
            c.script(
                "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_at BIGINT NOT "
                "NULL)");
            break;
        } catch (const SqlError&) {
            if (attempt >= 5) throw;
        }
    }
    int applied = appliedVersion(c);
    if (applied > latestSchemaVersion()) {
        throw SqlError("the database has schema version " + std::to_string(applied) + ", newer than this server's " +
                           std::to_string(latestSchemaVersion()),
                       false);
    }
    for (const Migration& m : kMigrations) {
        if (m.version <= applied) continue;
        for (int attempt = 0;; ++attempt) {
            try {
                c.begin();
                // Claiming the version first makes a second server starting at the same moment
                // wait on this row, then fail on the key and find the migration done.
                c.run("schema_claim", "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, 0)",
                      {std::int64_t{m.version}});
                c.script(forDialect(m.sql, c.dialect()));
                c.commit();
                break;
            } catch (const SqlError& e) {
                c.rollback();
                if (appliedVersion(c) >= m.version) break;
                if (!e.retryable() || attempt >= 20) throw;
            }
        }
    }
}

}  // namespace server
