#pragma once
// A fresh database for a test, on each backend the server runs on: an SQLite file in the test's
// temporary folder, or a new database on the PostgreSQL that scripts/with-postgres.sh started
// ($KAVAROO_TEST_POSTGRES; without it the PostgreSQL cases skip).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "credentials.h"
#include "sql.h"
#include "temp_dir.h"

namespace servertest {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class FreshDatabase {
public:
    explicit FreshDatabase(Backend backend) : dir_("server-db") {
        if (backend == Backend::Sqlite) {
            target_ = dir_ / "board.sqlite";
            return;
        }
        const char* admin = std::getenv("KAVAROO_TEST_POSTGRES");
        if (!admin || !*admin) return;
        std::string name = "test_" + server::randomHex(8);
        server::openSqlConnection(admin)->script("CREATE DATABASE " + name);
        std::string base = admin;
        target_ = base.substr(0, base.rfind('/') + 1) + name;
    }
    // Empty when the backend is not to be had here.
    const std::string& target() const { return target_; }

private:
    testsupport::TempDir dir_;
    std::string target_;
};

#define SKIP_WITHOUT_DATABASE(db) \
    if ((db).target().empty()) GTEST_SKIP() << "no PostgreSQL here: run under scripts/with-postgres.sh"

}  // namespace servertest
