#pragma once

#include <QString>

#include <functional>

/// What the folders below the services read of the settings that the cloud library keeps: the edition that the program
/// runs as and the base address of the model files. The services put their answers in place when the engine is loaded,
/// and those read the settings at each call, so a change shows at once; a test may put its own in their place. Without
/// them the edition is the plain one and there is no model source. Set before anything reads it; read on any thread.
struct ServiceSettings {
    /// "EC" for the e-commerce edition, empty for the plain one.
    std::function<QString()> edition;
    /// Without a trailing slash; empty when the deployment names none.
    std::function<QString()> modelBase;

    static ServiceSettings& Current();
    /// What an engine without the services answers: the settings that `Current` starts with.
    static ServiceSettings Unanswered();
};
