/*
 * Answers which edition is running by passing on what the deployment reports.
 */
#include "shell/AppIdentity.h"

#include "api/Deployment.h"

bool AppIdentity::IsCormy()
{
    return cloud::IsCommerceEdition();
}
