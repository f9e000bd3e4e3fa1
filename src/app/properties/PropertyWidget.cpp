/*
 * Keeps the property panel on the host that fits what is selected in the editor. Notices from
 * U7Cutter either bind anew, through ShowPropety or ShowTransition, or only refresh the host on
 * show when its binding still matches the selection. Hosts are made on first need and kept by type
 * in `m_hosts`; `m_bound`, `m_boundClips` and `m_transition` record what is bound, and
 * `m_lastResult` how the selection was judged. One host has to let go before another binds, and
 * after a removal or before a draft closes every host is unbound, hidden ones too.
 */
#include "properties/PropertyWidget.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "kit/Theme.h"
#include "plugins/U7Transition.h"
#include "properties/pages/AiHighDefinitionFixPropertyWidget.h"
#include "properties/pages/AudioPropety.h"
#include "properties/pages/CommonPages.h"
#include "properties/pages/SmallHosts.h"
#include "session/U7ProjectManager.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/U7VideoApp.h"

#include <algorithm>

#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using enum PropertyPageId;
using enum PropertyWidgetType;

namespace {

using HostFactories = Features::Pages<PropertyWidgetType>;

/// The signals that a host may have, to be passed on by the panel.
constexpr const char* kProgressSignals[][2] = {
    {SIGNAL(showProgressBar(QString, QString)), SIGNAL(showProgressBar(QString, QString))},
    {SIGNAL(hideProgressBar(int)), SIGNAL(hideProgressBar(int))},
    {SIGNAL(setProgressBar(QString, QString)), SIGNAL(setProgressBar(QString, QString))},
};

} // namespace

PropertyWidget::PropertyWidget(QWidget* parent) : QWidget(parent), m_stack(new QStackedWidget(this))
{
    // Comes before the first host is made: MakeHost asks the registry for factories, and a tabs
    // host offers only pages that have one.
    RegisterCommonPages();
    m_stack->setObjectName("propStacked");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    m_stack->setSizePolicy(policy);
    Theme::SetStyle(m_stack, "#propStacked { background: @panel; border: 1px solid @line; border-radius: 10px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    // Made early but not meant to be seen: as the first widget in the stack it is current only
    // until ShowDefaultProperty at the end of the constructor.
    GetPropertyWidget(Widget_Text);

    const U7Cutter* cutter = &U7Cutter::Instance();
    connect(cutter, &U7Cutter::clipSelected, this, &PropertyWidget::TrackClipSelected);
    connect(cutter, &U7Cutter::clipRemoved, this, &PropertyWidget::TrackClipRemoved);
    connect(cutter, &U7Cutter::clipPropertyChanged, this, &PropertyWidget::TrackClipPropertyChanged);
    connect(cutter, &U7Cutter::transitionSelected, this, &PropertyWidget::TransitionSelected);
    connect(cutter, &U7Cutter::transitionPropertyChanged, this, &PropertyWidget::TransitionPropertyChanged);
    connect(cutter, &U7Cutter::updateTime, this, &PropertyWidget::TimeChanged);
    // Not in the selection's own notices: a transition about to go, a new draft, and edits that change the selection.
    connect(cutter, &U7Cutter::transitionRemoved, this, &PropertyWidget::TransitionRemoved);
    connect(cutter, &U7Cutter::sceneLoaded, this, &PropertyWidget::ResetProperty);
    // Closing a draft deletes its clips and transitions without a notice of each.
    connect(&U7ProjectManager::Instance(), &U7ProjectManager::projectAboutToClose, this,
            &PropertyWidget::ResetProperty);
    connect(cutter, &U7Cutter::updateScene, this, &PropertyWidget::SceneChanged);

    // Side pages mapped to Widget_Default bring up the project page; ShowsSidePage does not count
    // them as side pages.
    m_sidePages = {{PageSubType::AIMusicGen_Audio, Widget_Default},
                   {PageSubType::AI_HighResolution, Widget_AiHighDefinitionFix},
                   {PageSubType::AI_HighResolutionLocal, Widget_Default}};
    ShowDefaultProperty();
}

PropertyWidgetBase* PropertyWidget::MakeHost(PropertyWidgetType type)
{
    // A registered factory goes before the cases below. A type with neither gives null, which
    // callers have to expect.
    if (HostFactories::Has(type))
        return qobject_cast<PropertyWidgetBase*>(HostFactories::Create(type, m_stack));
    switch (type) {
    case Widget_Default: return new DefaultPropertyWidget(m_stack);
    case Widget_Audio: return new AudioPropety(m_stack);
    case Widget_Transition: return new TransitionPropertyWidget(m_stack);
    case Widget_MultiSelectEmpty: return new MultiSelectEmptyPropertyWidget(m_stack);
    case Widget_CommonTransform: return new CommonTransformPropertyWidget(m_stack);
    case Widget_AiHighDefinitionFix: return new AiHighDefinitionFixPropertyWidget(m_stack);
    default: return nullptr;
    }
}

PropertyWidgetBase* PropertyWidget::GetPropertyWidget(PropertyWidgetType type)
{
    // One host per type, so its pages and their state last from one selection to the next. A type
    // that could not be made is not stored and is tried again on the next call.
    if (const auto found = m_hosts.find(type); found != m_hosts.end())
        return found->second;
    PropertyWidgetBase* host = MakeHost(type);
    if (!host)
        return nullptr;
    m_hosts[type] = host;
    m_stack->addWidget(host);
    for (const auto& [from, to] : kProgressSignals) {
        // SIGNAL puts a code digit before the signature, which `connect` needs and the meta-object
        // lookup does not know, hence `from + 1`. The test spares hosts without the signal a
        // failed connection.
        if (host->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(from + 1)) >= 0)
            connect(host, from, this, to);
    }
    return host;
}

PropertyWidgetBase* PropertyWidget::GetClipPropWidget(U7TrackClip* clip)
{
    if (!clip)
        return nullptr;
    const PropertyWidgetType type = PropertySelectionModel::WidgetTypeFromResource(clip->GetType());
    // Widget_Default here means that the clip's kind has no host, so the caller gets null and not
    // the project page.
    return type == Widget_Default ? nullptr : GetPropertyWidget(type);
}

QWidget* PropertyWidget::CurrentHost() const
{
    return m_stack->currentWidget();
}

QWidget* PropertyWidget::CurrentPage() const
{
    // The notice has no page to report, so it is told apart before the search for the innermost
    // page.
    if (qobject_cast<MultiSelectEmptyPropertyWidget*>(CurrentHost()))
        return nullptr;
    return ShownLeafPage(CurrentHost());
}

ClipPropertyWidgetInterface* PropertyWidget::ShownClipHost() const
{
    // Goes by what is on show and not by `m_bound`. The interface is a separate base class, so
    // only a dynamic cast can tell whether the host has it.
    return dynamic_cast<ClipPropertyWidgetInterface*>(qobject_cast<PropertyWidgetBase*>(CurrentHost()));
}

void PropertyWidget::Unbind()
{
    // Releases only the host that was bound last; the transition host is not touched, which
    // ShowTransition relies on when it merely updates.
    if (m_bound)
        m_bound->UnbindTrackClip();
    m_bound = nullptr;
    m_boundClips.clear();
}

void PropertyWidget::UnbindAll()
{
    for (const auto& [type, host] : m_hosts) {
        if (auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(host))
            bound->UnbindTrackClip();
        // Transitions are bound by a call of their own, which the clip interface does not cover.
        if (auto* transitions = qobject_cast<TransitionPropertyWidget*>(host))
            transitions->BindTransition(nullptr);
    }
    m_bound = nullptr;
    m_boundClips.clear();
    m_transition = nullptr;
}

void PropertyWidget::ShowDefaultProperty()
{
    m_lastResult = {};
    if (PropertyWidgetBase* project = GetPropertyWidget(Widget_Default))
        m_stack->setCurrentWidget(project);
    Unbind();
    m_transition = nullptr;
}

void PropertyWidget::ShowPropety(U7TrackClip* clip)
{
    ShowPropety(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void PropertyWidget::ShowPropety(const std::vector<U7TrackClip*>& clips)
{
    m_lastResult = PropertySelectionModel::Resolve(clips);
    // Kind_None also covers a list that holds nothing but null entries.
    if (clips.empty() || m_lastResult.kind == Kind_None)
        return ShowDefaultProperty();
    m_transition = nullptr;
    if (m_lastResult.kind != Kind_Unsupported && m_lastResult.bindable) {
        PropertyWidgetBase* host = GetPropertyWidget(m_lastResult.widgetType);
        auto* bound = dynamic_cast<ClipPropertyWidgetInterface*>(host);
        if (!bound)
            return;
        // The hosts share pages: the old one lets go before the new one binds.
        if (bound != m_bound)
            Unbind();
        // When the host stays the same it takes the new clips straight away, without an unbind in
        // between.
        bound->BindTrackClips(clips);
        m_stack->setCurrentWidget(host);
        m_bound = bound;
        m_boundClips = clips;
        return;
    }
    if (PropertyWidgetBase* notice = GetPropertyWidget(Widget_MultiSelectEmpty))
        m_stack->setCurrentWidget(notice);
    // The notice edits nothing, so the former host must not keep the clips.
    Unbind();
}

void PropertyWidget::ShowTransition(U7Transition* transition, bool rebind)
{
    auto* host = qobject_cast<TransitionPropertyWidget*>(GetPropertyWidget(Widget_Transition));
    if (!host)
        return;
    Unbind();
    // Without `rebind` the transition is the one already bound, and the host only shows its new
    // values.
    if (rebind)
        host->BindTransition(transition);
    else
        host->UpdateTransition(transition);
    m_stack->setCurrentWidget(host);
    m_lastResult = {};
    m_transition = transition;
}

void PropertyWidget::ResetProperty()
{
    // The controls are reset first, while the hosts still have their bindings; only then is
    // everything released.
    for (const auto& [type, host] : m_hosts)
        host->ResetUI();
    UnbindAll();
    ShowDefaultProperty();
}

bool PropertyWidget::IsBindingCurrent() const
{
    // While a transition is on show the selected clips are not compared, so an update cannot
    // replace its page with theirs.
    if (m_transition)
        return true;
    // With nothing bound there is nothing out of date. The lists are compared in order: {a, b}
    // against {b, a} counts as a change, as the last clip decides the display host.
    return !m_bound || m_boundClips == U7Cutter::Instance().GetSelectTrackClips();
}

void PropertyWidget::TrackClipSelected(U7TrackClip* /*clip*/)
{
    // The whole selection is fetched, as the clip in the notice says nothing about the others.
    ShowPropety(U7Cutter::Instance().GetSelectTrackClips());
}

void PropertyWidget::TrackClipRemoved(int /*trackIndex*/, int /*clipIndex*/)
{
    // The clip is gone already: no page may touch it again, hidden ones neither. The clips still selected keep their
    // page, as a click on one of them changes no selection and so could not bring it back.
    UnbindAll();
    ShowPropety(U7Cutter::Instance().GetSelectTrackClips());
}

void PropertyWidget::TrackClipPropertyChanged(U7TrackClip* clip)
{
    if (!clip)
        return;
    // An edit can change the selection without a notice of it. Binding anew shows the present
    // values, so no refresh has to follow.
    if (!IsBindingCurrent())
        return ShowPropety(U7Cutter::Instance().GetSelectTrackClips());
    ClipPropertyWidgetInterface* host = ShownClipHost();
    if (!host)
        return;
    // With several clips one changed value can turn a shared value into a mixed one or back, so
    // the whole selection is passed on.
    if (!m_lastResult.multiSelection)
        host->UpdateClipProperty(clip);
    else
        host->UpdateClipProperties(U7Cutter::Instance().GetSelectTrackClips());
}

void PropertyWidget::TimeChanged(const U7Time& time)
{
    // While the play head moves only the animated values are refreshed; a full binding happens
    // just when the selection no longer matches.
    if (!IsBindingCurrent())
        return ShowPropety(U7Cutter::Instance().GetSelectTrackClips());
    if (ClipPropertyWidgetInterface* host = ShownClipHost())
        host->UpdateClipAnimProperty(time);
}

void PropertyWidget::SceneChanged()
{
    if (!IsBindingCurrent())
        ShowPropety(U7Cutter::Instance().GetSelectTrackClips());
}

void PropertyWidget::TransitionSelected(U7Transition* transition)
{
    const U7Cutter& cutter = U7Cutter::Instance();
    const std::vector<U7TrackClip*> clips = cutter.GetSelectTrackClips();
    if (transition) {
        // With clips selected as well, the transition is shown only if it has the focus; otherwise
        // the clips keep their page.
        if (clips.empty() || cutter.IsSelectionFocusOnTransition())
            ShowTransition(transition, true);
        return;
    }
    if (clips.empty())
        return ShowDefaultProperty();
    ShowPropety(clips);
}

void PropertyWidget::TransitionPropertyChanged(U7Transition* transition, bool isSelected)
{
    if (!isSelected)
        return;
    if (!transition)
        return ShowDefaultProperty();
    // A change to the transition on show, such as a step of its duration, only updates the page; a
    // different one is bound.
    ShowTransition(transition, transition != m_transition);
}

void PropertyWidget::TransitionRemoved(U7Transition* transition)
{
    // Looked up, not made: a panel that never showed a transition has nothing bound to it.
    if (const auto found = m_hosts.find(Widget_Transition); found != m_hosts.end()) {
        if (auto* host = qobject_cast<TransitionPropertyWidget*>(found->second))
            host->BindTransition(nullptr);
    }
    // The page is left only when the removed transition was the one on show; with clips on show
    // `m_transition` is null and their page stays.
    if (transition == m_transition)
        ShowDefaultProperty();
}

void PropertyWidget::OnPageChanged(PageSubType subPage)
{
    const auto side = m_sidePages.find(subPage);
    if (side == m_sidePages.end()) {
        // The settings of a page's cloud job act on the video chosen there: they leave with that page.
        if (ShowsSidePage())
            ShowDefaultProperty();
        return;
    }
    PropertyWidgetBase* host = GetPropertyWidget(side->second);
    if (!host)
        return;
    Q_EMIT U7VideoApp::GetU7VideoApp()->drawRectModeEnd();
    // Cleared before the switch, so that the side page comes out on top whatever page the notices
    // of the selection bring up.
    U7Cutter::Instance().ClearSelection();
    m_stack->setCurrentWidget(host);
}

bool PropertyWidget::ShowsSidePage() const
{
    return std::ranges::any_of(m_sidePages, [this](const auto& side) {
        const auto host = m_hosts.find(side.second);
        // The project page is left out because it is also what an empty selection shows, so its
        // being current does not point to a side page.
        return side.second != Widget_Default && host != m_hosts.end() && m_stack->currentWidget() == host->second;
    });
}

QWidget* PropertyWidget::changeToPage(PropertyPageId page, U7TrackClip* clip)
{
    U7Cutter& cutter = U7Cutter::Instance();
    std::vector<U7TrackClip*> clips = cutter.GetSelectTrackClips();
    // The `clip` argument counts only when nothing is selected; an existing selection goes before
    // it.
    if (clips.empty() && clip) {
        // Only a selected clip reports its changes to the panel.
        cutter.SelectTrackClip({clip});
        // Read again, so that the panel binds what the cutter really holds as selected.
        clips = cutter.GetSelectTrackClips();
    }
    if (clips.size() >= 2) {
        const PropertySelectionResult result = PropertySelectionModel::Resolve(clips);
        // The selection is shown even if the page is refused: for a video and a decal, Video_Speed
        // is not in the allowed list, so their host comes up and null is returned. A single clip
        // needs no such test, as it is never restricted.
        if (!result.bindable || !PropertySelectionModel::AllowsPage(result, page)) {
            ShowPropety(clips);
            return nullptr;
        }
    }
    ShowPropety(clips);
    // The host that the selection brought up; a sticker's own for its animations.
    auto* host = qobject_cast<PropertyWidgetBase*>(CurrentHost());
    if (!host || !ShownClipHost())
        return nullptr;
    QWidget* shown = host->SwitchToSubPage(page);
    // Audio_Speed is opened but still gives null, so null alone does not tell a caller that no
    // page was opened.
    return page == Audio_Speed ? nullptr : shown;
}

void PropertyWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Most pages take their texts when they are made: make them anew.
    UnbindAll();
    // The map is emptied before the loop, so that GetPropertyWidget below makes new hosts and does
    // not return one that waits for deletion. `removeWidget` only takes a host out of the stack;
    // `deleteLater` frees it once control is back in the event loop.
    for (const auto& [type, host] : std::exchange(m_hosts, {})) {
        m_stack->removeWidget(host);
        host->deleteLater();
    }
    GetPropertyWidget(Widget_Text);
    // Brings back what was on show: clips go before transitions, and of several transitions the
    // last is bound.
    if (const std::vector<U7TrackClip*> clips = U7Cutter::Instance().GetSelectTrackClips(); !clips.empty())
        ShowPropety(clips);
    else if (const std::vector<U7Transition*> transitions = U7Cutter::Instance().GetSelectTransitions();
             !transitions.empty())
        ShowTransition(transitions.back(), true);
    else
        ShowDefaultProperty();
}
