#pragma once

#include "transport/U7HttpCallUtil.h"

#include <optional>

namespace cloud {

struct ReplyEnvelope;

/// The service's permission to post one file to the storage. The fields are credentials: never log them.
struct UploadTicket {
    int resourceId = 0;
    QString url;
    StringMap fields;

    /// Nothing when the reply has no "data".
    static std::optional<UploadTicket> From(const ReplyEnvelope& reply);
};

} // namespace cloud
