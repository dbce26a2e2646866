/*
 * Pairs the embedded files by version into one Migration per number, whatever order they come in:
 * the map sorts them, and the list is built once, on first use.
 */
#include "server/migrations.h"

#include <map>

namespace server {

const std::vector<Migration>& SchemaMigrations() {
    static const std::vector<Migration> kMigrations = [] {
        std::map<int, Migration> byVersion;
        for (const auto& f : EmbeddedMigrationFiles()) {
            Migration& m = byVersion[f.Version];
            m.Version = f.Version;
            (std::string(f.Dialect) == "sqlite" ? m.Sqlite : m.Postgres) = f.Sql;
        }
        std::vector<Migration> out;
        for (auto& [version, m] : byVersion) out.push_back(std::move(m));
        return out;
    }();
    return kMigrations;
}

}  // namespace server
