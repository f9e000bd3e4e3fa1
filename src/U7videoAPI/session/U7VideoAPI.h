#pragma once

#include <string>

/// Starts and stops the engine's services. Both run on the thread of the application object, while it exists.
class U7VideoAPI {
public:
    U7VideoAPI() = delete;

    /// `version` and `channel` identify the program to the cloud service.
    static void Initialize(const std::string& version, const std::string& channel);
    /// Does not save the open draft.
    static void Uninitialize();
};
