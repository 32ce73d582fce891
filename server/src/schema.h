#pragma once
// The database's schema, versioned: each migration runs once, in order, in its own transaction,
// and the table schema_migrations says which ones ran. Several servers starting at once on one
// PostgreSQL race for each version; the loser sees it applied and goes on.

#include "sql.h"

namespace server {

int latestSchemaVersion();
// Brings the database to the latest version; throws SqlError when it cannot, or when the
// database is newer than this server.
void migrate(SqlConnection& connection);

}  // namespace server
