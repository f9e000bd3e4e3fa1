#include "api/Deployment.h"

#include "transport/U7HttpCallUtil.h"

namespace cloud {

QString ApiBase()
{
    return U7HttpCallUtil::GetHttpApiHeader();
}

bool IsCommerceEdition()
{
    return sVeldraBranchCode == "EC";
}

} // namespace cloud
