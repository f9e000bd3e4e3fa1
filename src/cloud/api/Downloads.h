#pragma once

/// The application's door to the process-wide queue of file downloads (DownloadTaskManager), which the cloud library
/// runs beside its uploads.
#include "transport/DownloadTaskManager.h"
