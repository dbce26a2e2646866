#pragma once
// The storage limit of a level end: the statements the server runs for one (the token, both
// kept-answer look-ups, the player read and written back, three scores, the answer kept under
// both its keys), each request in a savepoint of its own and a group of them per commit, as
// the server's writer does, straight on one SQLite connection with the server's settings.
// No HTTP, no JSON, no rules: what is left once the server costs nothing. And the same for a
// fresh login.

#include <string>

namespace bench {

struct RawSqliteResult {
    double PerSecond = 0;  // level ends a second, over the wall time of the run
    double Commits = 0;
};

// contentDir: the tables, for players made as the server makes them; dir: a scratch folder.
RawSqliteResult RunRawSqliteLevelEnds(const std::string& contentDir, const std::string& dir, int perCommit,
                                      double seconds);
// The same for a fresh login: the account looked up, the new player and its token inserted.
RawSqliteResult RunRawSqliteFreshLogins(const std::string& contentDir, const std::string& dir, int perCommit,
                                        double seconds);

}  // namespace bench
