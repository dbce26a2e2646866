#pragma once
// The meta systems against the real server process on loopback: one server per test binary,
// with a temporary SQLite file and the packaged tables, and the client's server time taken from
// it before each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "server_harness.h"
#include "tests/game/systems/award/meta_sys_fixture.h"

namespace game::testing {

class RealServerSysTest : public MetaSysTest {
protected:
    static void SetUpTestSuite() {
        _db = new server::test::TestDatabase(false);
        _server = new server::test::ServerProcess();
        const char* src = std::getenv("MT_SOURCE_DIR");
        if (!_server->Start(_db->Database(), std::string(src ? src : ".") + "/content"))
            _startError = _server->Error;
    }
    static void TearDownTestSuite() {
        delete _server;
        delete _db;
        _server = nullptr;
        _db = nullptr;
    }
    std::string ServerUrl() override {
        return "http://127.0.0.1:" + std::to_string(_server ? _server->Port() : 0);
    }
    void SetUp() override {
        ASSERT_TRUE(_startError.empty()) << _startError;
        MetaSysTest::SetUp();
        std::optional<bool> synced;
        TimeSyncMgr::GetInstance()->DoSyncSvrTime([&](bool ok) { synced = ok; }, 5);
        ASSERT_TRUE(PumpUntil([&] { return synced.has_value(); }));
        ASSERT_TRUE(*synced);
    }

    static inline server::test::TestDatabase* _db = nullptr;
    static inline server::test::ServerProcess* _server = nullptr;
    static inline std::string _startError;
};

}  // namespace game::testing
