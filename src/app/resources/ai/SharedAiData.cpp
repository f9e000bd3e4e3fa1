#include "resources/ai/SharedAiData.h"

SharedAiData& SharedAiData::instance()
{
    static SharedAiData data;
    return data;
}
