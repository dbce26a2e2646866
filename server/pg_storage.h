#pragma once
// PostgreSQL backend (libpq): a pool of connections, each with the statements prepared once.
// A writing transaction locks the player's row (SELECT ... FOR UPDATE), so requests of one
// player are serialised across threads and across server processes sharing the database.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage.h"

namespace server {

struct PgConn;

class PgStorage : public Storage {
public:
    ~PgStorage() override;
    static std::unique_ptr<PgStorage> Open(const std::string& conninfo, int connections, std::string& error);
    std::unique_ptr<StorageTx> Begin(bool write) override;
    std::string Kind() const override { return "postgresql"; }

    void Release(PgConn* conn);

private:
    PgStorage() = default;
    bool Migrate(std::string& error);
    PgConn* Acquire();

    std::string _conninfo;
    std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<std::unique_ptr<PgConn>> _all;
    std::vector<PgConn*> _idle;
};

}  // namespace server
