#pragma once
// The game rules on a real SQLite file of their own with the fixture's tables, for tests that
// drive them directly at chosen times.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/game_rules.h"
#include "server/game_tables.h"
#include "server/storage.h"
#include "server_harness.h"

namespace server::test {

class RulesOnFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(_tables.Load(FixtureContentDir(), error)) << error;
        _storage = Storage::Open(_dir.Path() + "/rules.sqlite", 1, error);
        ASSERT_TRUE(_storage) << error;
        _rules = std::make_unique<GameRules>(_tables, RuleOptions{});
    }

    TempDir _dir;
    GameTables _tables;
    std::unique_ptr<Storage> _storage;
    std::unique_ptr<GameRules> _rules;
};

}  // namespace server::test
