/*
 * Collects the lines of Qt's process-wide message handler in one shared list, under a mutex
 * because messages may come from any thread.
 */
#include "support/LogCapture.h"

#include <mutex>

namespace test {
namespace {

std::mutex sMutex;
QStringList sLines;

void Collect(QtMsgType, const QMessageLogContext&, const QString& line)
{
    const std::scoped_lock lock(sMutex);
    sLines.append(line);
}

} // namespace

LogCapture::LogCapture() : m_previous(qInstallMessageHandler(Collect)) {}

LogCapture::~LogCapture()
{
    // The earlier handler returns before the list is emptied, so new messages no longer come here.
    qInstallMessageHandler(m_previous);
    const std::scoped_lock lock(sMutex);
    sLines.clear();
}

QStringList LogCapture::Lines() const
{
    const std::scoped_lock lock(sMutex);
    return sLines;
}

} // namespace test
