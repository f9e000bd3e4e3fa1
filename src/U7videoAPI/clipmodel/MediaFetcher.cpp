/*
 * Holds the one process-wide fetcher, handed out by reference so that callers can replace it.
 */
#include "clipmodel/MediaFetcher.h"

MediaFetcher MediaFetcher::Unanswered()
{
    return {[](bool, int, const QString&) { return std::optional<QString>(); }};
}

MediaFetcher& MediaFetcher::Current()
{
    static MediaFetcher fetcher = Unanswered();
    return fetcher;
}
