#pragma once
// Numbered schema changes, applied in order at start; each runs once per database.

#include <vector>

namespace server {

struct Migration {
    int Version = 0;
    const char* Sqlite = "";
    const char* Postgres = "";
};

const std::vector<Migration>& SchemaMigrations();

}  // namespace server
