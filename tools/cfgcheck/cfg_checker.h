#pragma once
// Checks a folder of table files before they ship: the layout of every table, unique keys,
// field types of the tables it knows, and every reference between those tables. Tables it
// does not know get the generic checks only, so tables added later never make it fail; every
// table it knows is one the game loads, and must be there.

#include <string>
#include <vector>

namespace tools {

class CfgChecker {
public:
    // Every problem found, one readable line each ("GridCfg row 401: Next 999 is no GridCfg row").
    // Empty means the folder is consistent.
    static std::vector<std::string> CheckDir(const std::string& dir);
};

}  // namespace tools
