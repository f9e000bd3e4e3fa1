// The folders below the services ask the cloud through interfaces of their own; this puts the services' answers in
// their place when the engine is loaded, so that every program and test that links the engine has them before its main
// begins, whether or not it starts the engine. A test may put others in their place.

#include "api/Deployment.h"
#include "clipmodel/MediaFetcher.h"
#include "foundation/DownloadWorker.h"
#include "foundation/ServiceSettings.h"
#include "services/ResourceAddresses.h"
#include "services/U7FileDownloadWorker.h"
#include "transport/U7HttpCallUtil.h"

namespace {

const bool kAnswersInPlace = [] {
    DownloadWorker::Current() = [] { return std::make_unique<U7FileDownloadWorker>(); };
    MediaFetcher::Current().askAddress = ResourceAddresses::Ask;
    ServiceSettings::Current() = {
        [] { return QString::fromStdString(sVeldraBranchCode); },
        cloud::ModelBase,
    };
    return true;
}();

} // namespace
