#include "resources/ai/SharedAIWidgetManager.h"

#include "resources/PageManagerUI.h"
#include "resources/ai/PageAdvancedT2IWidget.h"
#include "resources/ai/PageDigitalHumanSub.h"
#include "resources/ai/PageI2VWidget.h"
#include "resources/ai/PageT2MWidget.h"
#include "shell/Features.h"

#include <QMutexLocker>

namespace {

using enum PageSubType;

/// By slot.
constexpr PageSubType kSharedTypes[] = {AI_Draw,  AI_GenVideo,      DigitalHuman_Media,
                                        Subtitle, AIBubbling_Audio, AIMusicGen_Audio};

QWidget* MakePage(PageSubType type)
{
    // The video, digital-human, picture and music pages are this folder's own; the others come from the folders that
    // build them.
    if (type == AI_GenVideo)
        return new PageI2VWidget();
    if (type == DigitalHuman_Media)
        return new PageDigitalHumanSub();
    if (type == AI_Draw)
        return new PageAdvancedT2IWidget();
    if (type == AIMusicGen_Audio)
        return new PageT2MWidget();
    return Features::Pages<PageSubType>::Create(type, nullptr);
}

} // namespace

SharedAIWidgetManager& SharedAIWidgetManager::GetInstance()
{
    if (s_instance)
        return *s_instance;
    const QMutexLocker lock(&s_instanceMutex);
    if (!s_instance)
        s_instance = new SharedAIWidgetManager();
    return *s_instance;
}

void SharedAIWidgetManager::ReleaseInstance()
{
    const QMutexLocker lock(&s_instanceMutex);
    delete std::exchange(s_instance, nullptr);
}

std::optional<std::size_t> SharedAIWidgetManager::SlotOf(PageSubType type)
{
    const auto* found = std::ranges::find(kSharedTypes, type);
    if (found == std::end(kSharedTypes))
        return std::nullopt;
    return static_cast<std::size_t>(found - std::begin(kSharedTypes));
}

bool SharedAIWidgetManager::isSharedSubPage(PageSubType type)
{
    return SlotOf(type).has_value();
}

bool SharedAIWidgetManager::CanCreate(PageSubType type)
{
    return type == AI_GenVideo || type == DigitalHuman_Media || type == AI_Draw || type == AIMusicGen_Audio ||
           (isSharedSubPage(type) && Features::Pages<PageSubType>::Has(type));
}

QWidget* SharedAIWidgetManager::addSubPageWidget(PageManagerUI* manager, PageSubType type)
{
    const auto slot = SlotOf(type);
    if (!slot)
        return nullptr;
    QPointer<QWidget>& page = sharedPages[*slot];
    if (!page)
        page = MakePage(type);
    if (!page)
        return nullptr;
    QPointer<PageManagerUI>& owner = pageOwners[*slot];
    if (owner && owner != manager)
        owner->removeSharedPage(type, page);
    owner = manager;
    return page;
}
