// cfgcheck: checks a folder of table files; prints every problem, exit 1 when there is one.
//   cfgcheck [content/Cfgs]

#include <cstdio>
#include <string>

#include "tools/cfgcheck/cfg_checker.h"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "content/Cfgs";
    const auto problems = tools::CfgChecker::CheckDir(dir);
    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    if (problems.empty()) std::printf("cfgcheck: %s is consistent\n", dir.c_str());
    return problems.empty() ? 0 : 1;
}
