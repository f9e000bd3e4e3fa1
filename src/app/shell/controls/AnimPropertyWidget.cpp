/*
 * Shows and edits, with three buttons, the keys that a set of bound properties has around the play
 * head. A page binds a host and its properties, then calls UpdateProperty with a frame offset to
 * light the buttons. A click passes AddButton's guard to one of three handlers, which ask the
 * properties about their keys and act through the host, by seeking or by creating commands. The
 * handlers take the time from U7Cutter, not from the last UpdateProperty.
 */
#include "shell/controls/AnimPropertyWidget.h"

#include "clipmodel/U7AnimPropertyInterface.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "kit/Theme.h"
#include "services/EventLog.h"
#include "shell/controls/ClipAnimTimeHost.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QHBoxLayout>

namespace {

/// Shows what the page has set, whatever is clicked.
class StateButton final : public U7FixedPushButton {
public:
    using U7FixedPushButton::U7FixedPushButton;

protected:
    // Qt calls this on a click to flip a checkable button; left empty, the checked state changes
    // only through setChecked, as in UpdateProperty.
    void nextCheckState() override {}
};

} // namespace

AnimPropertyWidget::AnimPropertyWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    Theme::SetStyle(this, R"(
        QPushButton { background: transparent; border: none; padding: 0; }
        #label_pre { image: url(@icons/LeftArrow.png); }
        #label_pre:checked { image: url(@icons/LeftArrowHL.png); }
        #label_next { image: url(@icons/RightArrow.png); }
        #label_next:checked { image: url(@icons/RightArrowHL.png); }
        #label_key { image: url(@icons/animation/Keyable.png); }
        #label_key:hover { image: url(@icons/animation/AddKey.png); }
        #label_key:checked { image: url(@icons/animation/BlueKey.png); }
        #label_key:checked:hover { image: url(@icons/animation/DeleteKey.png); })");
    // Must exist before the first AddButton call, which appends to layout().
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_previous = AddButton("label_pre", {10, 14}, &AnimPropertyWidget::onPreKey);
    m_key = AddButton("label_key", {12, 12}, &AnimPropertyWidget::onKey);
    m_next = AddButton("label_next", {10, 14}, &AnimPropertyWidget::onNextKey);
}

QPushButton* AnimPropertyWidget::AddButton(const char* name, const QSize& size, void (AnimPropertyWidget::*action)())
{
    auto* button = new StateButton(this);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Unbinding does not disable the buttons, so a click can still come with no host; the guard
    // keeps the handlers from dereferencing a null m_host.
    connect(button, &QPushButton::clicked, this, [this, action] {
        if (IsBound())
            (this->*action)();
    });
    layout()->addWidget(button);
    return button;
}

void AnimPropertyWidget::BindHosts(std::shared_ptr<IAnimTimeHost> host,
                                   const std::vector<U7AnimPropertyInterface*>& properties)
{
    // An associate belongs to its clip, which may be gone.
    if (!host || !m_host || host->GetTrackClip() != m_host->GetTrackClip())
        m_associate = nullptr;
    m_host = std::move(host);
    m_properties = properties;
    // Later loops dereference each entry without a test. If only nulls were passed, the list ends
    // up empty and IsBound is false.
    std::erase(m_properties, nullptr);
}

void AnimPropertyWidget::BindHost(std::shared_ptr<IAnimTimeHost> host, U7AnimPropertyInterface* property)
{
    BindHosts(std::move(host), {property});
}

void AnimPropertyWidget::BindProperties(U7TrackClip* clip, const std::vector<U7AnimPropertyInterface*>& properties)
{
    BindHosts(std::make_shared<ClipAnimTimeHost>(clip), properties);
}

void AnimPropertyWidget::BindAssociateProperty(U7AnimPropertyInterface* property,
                                               std::function<bool(U7TrackClip*)> filter)
{
    m_associate = property;
    m_associateFilter = std::move(filter);
}

bool AnimPropertyWidget::AllKeyedAt(int frameOffset) const
{
    // True for an empty list too; callers rule that out first, UpdateProperty by its early return
    // and onKey by the guard in AddButton.
    return std::ranges::all_of(m_properties, [=](const auto* property) { return property->HasKey(frameOffset); });
}

int AnimPropertyWidget::PlayHeadOffset() const
{
    return m_host->GetFrameOffset(U7Cutter::Instance().GetCurTime());
}

void AnimPropertyWidget::UpdateProperty(int frameOffset)
{
    if (m_properties.empty())
        return;
    bool keyBefore = false;
    bool keyAfter = false;
    for (const U7AnimPropertyInterface* property : m_properties) {
        const auto [before, after] = property->GetKeyBound(frameOffset);
        keyBefore |= before;
        keyAfter |= after;
    }
    // One property is enough to light an arrow: if A has a key only before the offset and B only
    // after it, both arrows are on.
    for (const auto& [button, on] : {std::pair{m_previous, keyBefore}, {m_next, keyAfter}}) {
        button->setChecked(on);
        button->setEnabled(on);
    }
    m_key->setChecked(AllKeyedAt(frameOffset));
}

void AnimPropertyWidget::onPreKey()
{
    // -1 stands for no earlier key. Results of -1, 12 and 30 give 30, the nearest one back.
    int target = -1;
    for (const U7AnimPropertyInterface* property : m_properties)
        target = std::max(target, property->GetPrevKeyTime(PlayHeadOffset()));
    if (target >= 0)
        m_host->SeekToFrame(target);
}

void AnimPropertyWidget::onNextKey()
{
    // A minimum cannot start from -1, so an empty value means none found: -1, 40 and 25 give 40,
    // then 25.
    std::optional<int> target;
    for (const U7AnimPropertyInterface* property : m_properties) {
        if (const int next = property->GetNextKeyTime(PlayHeadOffset()); next >= 0)
            target = std::min(target.value_or(next), next);
    }
    if (target)
        m_host->SeekToFrame(*target);
}

void AnimPropertyWidget::onKey()
{
    U7Cutter& cutter = U7Cutter::Instance();
    // Read once: during playback the play head moves on between the commands.
    const U7Time time = cutter.GetCurTime();
    const int offset = m_host->GetFrameOffset(time);
    // With two of three properties keyed this adds, and only the third gets a key; with all three
    // keyed it removes all three.
    const bool add = !AllKeyedAt(offset);
    EventLog::GetInstance().submitEvent(add ? "timeline_keyframe_add" : "timeline_keyframe_remove");

    std::vector<U7AnimPropertyInterface*> properties = m_properties;
    // Joined after add is decided, so the associate follows the bound properties and has no say in
    // the direction.
    if (U7TrackClip* clip = m_host->GetTrackClip(); clip && m_associate && m_associateFilter && m_associateFilter(clip))
        properties.insert(properties.begin(), m_associate);
    // Each command joins the open composite as it is made.
    auto step = std::make_unique<U7CompositeCommand>();
    bool anyCommand = false;
    for (U7AnimPropertyInterface* property : properties) {
        if (property->HasKey(offset) != add)
            anyCommand |= m_host->CreateKeyCommand(&cutter, property, time, add) != nullptr;
    }
    // Without a command the unique_ptr deletes the composite, so no empty undo step is left.
    if (anyCommand)
        U7CommandManager::Instance()->CallCommand(step.release());
}
