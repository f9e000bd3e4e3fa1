/*
 * Starts and stops the shared cloud client objects with fixed limits. The caller's version and
 * channel are set before the queues start.
 */
#include "services/CloudServices.h"

#include "api/Downloads.h"
#include "api/U7VideoHttpCallAsync.h"
#include "api/UploadTaskManager.h"
#include "transport/HttpAsyncRequestManager.h"

namespace {

constexpr int kRequestsInFlight = 3;
constexpr int kRequestPoolSize = 6;
constexpr int kUploadsAtOnce = 1;
constexpr int kDownloadsAtOnce = 3;

} // namespace

void CloudServices::Start(const QString& version, const QString& channel)
{
    U7VideoHttpCallAsync::getInstance()->SetAppInfo(version, channel);
    HttpAsyncRequestManager::getInstance()->initialize(kRequestsInFlight, kRequestPoolSize);
    UploadTaskManager::getInstance()->initialize(kUploadsAtOnce);
    DownloadTaskManager::getInstance()->initialize(kDownloadsAtOnce);
}

void CloudServices::Stop()
{
    // The reverse of the order in Start: the request queue starts first and is released last.
    DownloadTaskManager::releaseInstance();
    UploadTaskManager::releaseInstance();
    HttpAsyncRequestManager::releaseInstance();
}
