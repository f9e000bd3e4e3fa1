/*
 * Passes the question on to the registered asker, held in a function's static so that it exists
 * whenever SetAsker first runs.
 */
#include "shell/EraseBoxPrompt.h"

namespace EraseBoxPrompt {

namespace {

Asker& Current()
{
    static Asker asker;
    return asker;
}

} // namespace

void SetAsker(Asker asker)
{
    Current() = std::move(asker);
}

Answer Ask(QWidget* parent, const QString& video, std::int64_t maxDurationMs, const Texts& texts)
{
    return Current() ? Current()(parent, video, maxDurationMs, texts) : Answer{};
}

} // namespace EraseBoxPrompt
