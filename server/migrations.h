#pragma once
// Numbered schema changes, applied in order at start; each runs once per database. Each
// version is one .sql file per dialect under server/migrations, embedded at build time.

#include <string>
#include <vector>

namespace server {

struct MigrationFile {
    int Version = 0;
    const char* Dialect = "";  // "sqlite" or "postgres"
    const char* Sql = "";
};

struct Migration {
    int Version = 0;
    std::string Sqlite;
    std::string Postgres;
};

// Every embedded file, as the build found them.
const std::vector<MigrationFile>& EmbeddedMigrationFiles();
// The migrations in version order; a version must come in both dialects.
const std::vector<Migration>& SchemaMigrations();

}  // namespace server
