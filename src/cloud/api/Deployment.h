#pragma once

#include "transport/DeploymentSettings.h"

#include <QString>

/// What the application reads of the deployment: its settings (deployment::Value), the service's address and the
/// edition. The table itself is the cloud library's; safe to read from any thread.
namespace cloud {

/// The base address of the cloud API, without a trailing slash; empty when the deployment has none.
QString ApiBase();
/// The program runs as the e-commerce edition.
bool IsCommerceEdition();

} // namespace cloud
