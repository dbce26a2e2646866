#pragma once
// Copies of the SQLite database for operators. A backup is taken with SQLite's online backup
// API, so it is one consistent moment of a database the server keeps writing; a restore puts
// a copy back in one transaction while the server is stopped.

#include <string>

namespace server {

class SqliteBackup {
public:
    // Writes a copy of the database to `file` (through a temporary file and a rename, so a
    // failed backup leaves no half copy). False with the reason on any failure.
    static bool Backup(const std::string& database, const std::string& file, std::string& error);
    // Replaces the database's content with the copy in `file` after checking the copy.
    static bool Restore(const std::string& file, const std::string& database, std::string& error);
};

}  // namespace server
