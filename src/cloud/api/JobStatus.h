#pragma once

#include <QStringView>

/// The status texts of the service's jobs.
namespace cloud {

inline bool IsJobComplete(QStringView status)
{
    return status == u"Complete";
}

/// The service's job families spell it in two ways.
inline bool IsJobFailed(QStringView status)
{
    return status == u"Error" || status == u"ERROR";
}

} // namespace cloud
