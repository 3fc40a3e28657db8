// Test helper: points this process's machine and user hives at files in a
// fresh folder for the length of a scope, and gives the same environment
// to child programs.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include "TempDir.h"
#include "platform/RegistryHive.h"

class HiveEnvironment {
public:
    HiveEnvironment(const std::string& machineFile = "machine/m.hive",
                    const std::string& userFile = "user/u.hive")
        : env{{"COREKIT_MACHINE_HIVE", dir.File(machineFile)},
              {"COREKIT_USER_HIVE", dir.File(userFile)}} {
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        platform::ResetRegistryConnections();
    }
    ~HiveEnvironment() {
        platform::ResetRegistryConnections();
        for (const auto& [name, value] : env)
            unsetenv(name.c_str());
    }
    HiveEnvironment(const HiveEnvironment&) = delete;
    HiveEnvironment& operator=(const HiveEnvironment&) = delete;

    TempDir dir;
    // The variables for child programs.
    std::map<std::string, std::string> env;
};
