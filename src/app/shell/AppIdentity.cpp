#include "shell/AppIdentity.h"

#include "transport/U7HttpCallUtil.h"

bool AppIdentity::IsCormy()
{
    return sVeldraBranchCode == "EC";
}
