#include "server/storage.h"

#include <algorithm>

#include "server/pg_storage.h"
#include "server/sqlite_storage.h"

namespace server {

std::unique_ptr<Storage> Storage::Open(const std::string& database, int connections, std::string& error) {
    // A URI prefix or a key=value part such as host=db selects PostgreSQL; any other string is
    // taken as an SQLite database.
    const bool pg = database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0 ||
                    database.find("host=") != std::string::npos ||
                    database.find("dbname=") != std::string::npos;
    if (pg) return PgStorage::Open(database, connections, error);
    return SqliteStorage::Open(database, error);
}

std::vector<std::string> StorageTx::FindKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> padded(keys.begin(),
                                    keys.begin() + static_cast<long>(std::min(keys.size(), S_FindKeys)));
    padded.resize(S_FindKeys, keys.front());
    return padded;
}

std::optional<std::string> StorageTx::FirstFound(const std::vector<std::string>& keys,
                                                 std::vector<std::pair<std::string, std::string>>& found) {
    for (const std::string& key : keys) {
        for (auto& [foundKey, answer] : found) {
            if (foundKey == key) return std::move(answer);
        }
    }
    return std::nullopt;
}

bool Storage::Run(bool write, const std::function<bool(StorageTx&)>& job) {
    auto tx = Begin(write);
    if (!tx) return false;
    if (!job(*tx)) return true;  // dropped: rolled back when tx goes
    return tx->Commit();
}

bool Storage::RunWriteThen(std::function<bool(StorageTx&)>, std::function<void(bool)>) { return false; }

}  // namespace server
