#pragma once
// Copies of the SQLite database for operators. A backup reads one consistent moment of a
// database the server keeps writing, in one pass, so writes cannot make it start over; a
// restore checks that its file is a game database this server can run before it touches the
// live one, and swaps the copy in whole.

#include <cstdint>
#include <string>

namespace server {

class SqliteBackup {
public:
    struct Copied {
        int64_t Bytes = 0;
        double Seconds = 0;
    };

    // Writes a copy of the database to `file` through a temporary file beside it and a rename;
    // on any failure every partial file is removed and the reason given.
    static bool Backup(const std::string& database, const std::string& file, Copied& copied,
                       std::string& error);
    // Removes the files a backup to `file` writes before its copy is complete.
    static void RemovePartial(const std::string& file);
    // Replaces the database with the copy in `file`. The copy must be an intact SQLite file
    // holding the game's tables at a schema version no newer than this server's; otherwise the
    // live database is not touched. The replaced database stays beside the live one (suffix
    // ".replaced") until the copy is in place, and goes back if it cannot be put there. Run it
    // while no server uses the database, under the instance lock.
    static bool Restore(const std::string& file, const std::string& database, Copied& copied,
                        std::string& error);
    // Whether `file` is such a game database; the reason when not.
    static bool IsGameDatabase(const std::string& file, std::string& error);
};

}  // namespace server
