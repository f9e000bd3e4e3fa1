/*
 * Holds the one shared set of account dialog factories, made on first use, and words the common
 * refusal.
 */
#include "shell/Features.h"

#include "kit/Prompts.h"
#include "kit/Translations.h"

namespace Features {

AccountDialogs& Account()
{
    static AccountDialogs dialogs;
    return dialogs;
}

void SayUnavailable(QWidget* parent)
{
    Prompts::Information(parent, Tr("提示"), Tr("当前版本暂不提供此功能"));
}

} // namespace Features
