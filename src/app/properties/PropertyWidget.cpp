#include "properties/PropertyWidget.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "kit/Theme.h"
#include "plugins/U7Transition.h"
#include "properties/ClipPage.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/pages/CommonPages.h"
#include "properties/pages/MultiSelectEmptyPropertyWidget.h"
#include "properties/pages/TransitionPropety.h"
#include "properties/video/VideoHost.h"

#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using enum PropertyPageId;
using enum PropertyWidgetType;

namespace {

std::vector<PropertyWidgetBase::Tab> TabsOf(PropertyWidgetType type)
{
    using Tab = PropertyWidgetBase::Tab;
    const Tab animation{QT_TR_NOOP("动画"), {Video_Anim_In, Video_Anim_Out}};
    const Tab adjust{QT_TR_NOOP("调整"), {Video_Adjust_Base, Video_Adjust_HSL, Video_Adjust_Curve, Video_Adjust_Wheel}};
    switch (type) {
    case Widget_Default: return {{QT_TR_NOOP("草稿参数"), {Default_Project}}};
    case Widget_Video: return VideoHost::Tabs();
    case Widget_Audio: return {{QT_TR_NOOP("基础"), {Audio_Base}}, {QT_TR_NOOP("调速"), {Audio_Speed}}};
    case Widget_Text:
        return {{QT_TR_NOOP("文本"), {Text_Text}}, {QT_TR_NOOP("动画"), {Text_Anim_In, Text_Anim_Out, Text_Anim_Loop}}};
    case Widget_Decal:
        return {{QT_TR_NOOP("基础"), {Decal_Base_Base, Video_Base_ColorFilter, Decal_Base_Mask, Video_Beauty}},
                animation,
                adjust};
    case Widget_Transition: return {{QT_TR_NOOP("转场"), {Transition_Param}}};
    case Widget_Filter: return {{QT_TR_NOOP("滤镜"), {Filter_Param}}};
    case Widget_Effect: return {{QT_TR_NOOP("特效"), {Effect_Param}}, {QT_TR_NOOP("蒙版"), {Video_Base_Mask}}};
    case Widget_DecoratedLetter: return {{QT_TR_NOOP("属性"), {DecoratedLetter}}};
    case Widget_Template:
    case Widget_TextTemplate: return {{QT_TR_NOOP("属性"), {Template_Basic}}};
    default: return {{QT_TR_NOOP("属性"), {Video_Base_Base}}};
    }
}

/// The selected transition, unless clips have the focus.
U7Transition* FocusedTransition()
{
    const U7Cutter& cutter = U7Cutter::Instance();
    const std::vector<U7Transition*> transitions = cutter.GetSelectTransitions();
    const bool focused = cutter.GetSelectTrackClips().empty() || cutter.IsSelectionFocusOnTransition();
    return focused && !transitions.empty() ? transitions.back() : nullptr;
}

} // namespace

PropertyWidget::PropertyWidget(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)), m_notice(new MultiSelectEmptyPropertyWidget(m_stack))
{
    RegisterCommonPages();
    m_stack->setObjectName("propStacked");
    Theme::SetStyle(m_stack, "#propStacked { background: @panel; border: 1px solid @line; border-radius: 10px; }");
    m_stack->addWidget(m_notice);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    const U7Cutter* cutter = &U7Cutter::Instance();
    connect(cutter, &U7Cutter::clipSelected, this, &PropertyWidget::ShowSelection);
    connect(cutter, &U7Cutter::transitionSelected, this, &PropertyWidget::ShowSelection);
    connect(cutter, &U7Cutter::clipRemoved, this, &PropertyWidget::ResetProperty);
    connect(cutter, &U7Cutter::transitionRemoved, this, &PropertyWidget::ResetProperty);
    connect(cutter, &U7Cutter::sceneLoaded, this, &PropertyWidget::ResetProperty);
    connect(cutter, &U7Cutter::clipPropertyChanged, this, &PropertyWidget::RefreshPage);
    connect(cutter, &U7Cutter::transitionPropertyChanged, this, &PropertyWidget::RefreshPage);
    connect(cutter, &U7Cutter::updateScene, this, &PropertyWidget::RefreshPage);
    connect(cutter, &U7Cutter::updateTime, this, &PropertyWidget::TimeChanged);
    ResetProperty();
}

PropertyWidgetBase* PropertyWidget::GetPropertyWidget(PropertyWidgetType type)
{
    PropertyWidgetBase*& host = m_hosts[type];
    if (!host) {
        host = new PropertyWidgetBase(TabsOf(type), m_stack);
        m_stack->addWidget(host);
    }
    return host;
}

QWidget* PropertyWidget::CurrentPage() const
{
    return m_host ? m_host->CurrentPage() : nullptr;
}

void PropertyWidget::ShowSelection()
{
    U7Transition* transition = FocusedTransition();
    ShowPropety(transition ? std::vector<U7TrackClip*>() : U7Cutter::Instance().GetSelectTrackClips(), transition);
}

void PropertyWidget::ShowPropety(const std::vector<U7TrackClip*>& clips, U7Transition* transition)
{
    const PropertySelectionResult selection =
        transition ? PropertySelectionResult{Widget_Transition} : PropertySelectionModel::Resolve(clips);
    PropertyWidgetBase* host = selection.bindable ? GetPropertyWidget(selection.widgetType) : nullptr;
    if (host != m_host)
        Unbind();
    m_host = host;
    m_clips = clips;
    m_transition = transition;
    if (host)
        host->BindTrackClips(clips, selection);
    if (auto* page = qobject_cast<TransitionPropety*>(CurrentPage()))
        page->BindTransition(transition);
    m_stack->setCurrentWidget(host ? host : m_notice);
}

void PropertyWidget::Unbind()
{
    if (auto* page = qobject_cast<TransitionPropety*>(CurrentPage()))
        page->BindTransition(nullptr);
    if (m_host)
        m_host->UnbindTrackClip();
    m_host = nullptr;
}

bool PropertyWidget::IsBindingCurrent() const
{
    return m_transition == FocusedTransition() &&
           (m_transition || m_clips == U7Cutter::Instance().GetSelectTrackClips());
}

void PropertyWidget::RefreshPage()
{
    if (!IsBindingCurrent())
        ShowSelection();
    else if (auto* page = qobject_cast<PropertyContentWidgetBase*>(CurrentPage()))
        page->Refresh();
}

void PropertyWidget::TimeChanged()
{
    if (!IsBindingCurrent())
        ShowSelection();
    else if (auto* page = qobject_cast<ClipPage*>(CurrentPage()))
        page->UpdateClipAnimProperty(U7Cutter::Instance().GetCurTime());
}

QWidget* PropertyWidget::changeToPage(PropertyPageId page, U7TrackClip* clip)
{
    U7Cutter& cutter = U7Cutter::Instance();
    // Only a selected clip reports its changes.
    if (clip && cutter.GetSelectTrackClips().empty())
        cutter.SelectTrackClip({clip});
    ShowSelection();
    return m_host ? m_host->SwitchToSubPage(page == Text_Anim ? Text_Anim_In : page) : nullptr;
}

void PropertyWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Pages take their texts when they are made.
    Unbind();
    for (const auto& [type, host] : std::exchange(m_hosts, {})) {
        m_stack->removeWidget(host);
        host->deleteLater();
    }
    ShowSelection();
}
