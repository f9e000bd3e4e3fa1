#pragma once

#include <QString>

#include <functional>
#include <optional>

/// How the clip model asks the cloud service, whose client lives above it, for the address of a resource that a draft
/// names only by its id. The services put their answer in place when the engine is loaded; a test may put its own.
/// Without them the service never answers. Set before anything asks; asked on any thread.
struct MediaFetcher {
    /// The address that the service gives a generated voice (`isVoice`) or a material: empty when it knows none,
    /// nothing when it does not answer. Blocks the calling thread until the answer or the client's time-out.
    std::function<std::optional<QString>(bool isVoice, int resourceId, const QString& token)> askAddress;

    static MediaFetcher& Current();
    /// What an engine without the services answers: the fetcher that `Current` starts with.
    static MediaFetcher Unanswered();
};
