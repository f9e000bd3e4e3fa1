/*
 * Shows one transition's name, length and plug-in parameters, and turns edits into commands.
 * BindTransition rebuilds the rows for a new transition and Refresh puts its values into them. The
 * length row and the generated rows both end in Write. The steps of a drag share one snapshot of
 * the old parameters, m_beforeDrag, which a recorded edit clears.
 */
#include "properties/pages/TransitionPropety.h"

#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"
#include "foundation/NumberText.h"
#include "kit/Labels.h"
#include "kit/Translations.h"
#include "plugins/TransitionParams.h"
#include "plugins/U7TransitionPlugin.h"
#include "plugins/U7TransitionPluginManager.h"
#include "properties/parts/PropertyRow.h"
#include "shell/U7Controller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr double kMsPerSecond = 1000;

} // namespace

TransitionPropety::TransitionPropety(PropertyPageId id, QWidget* parent) : GenerateClipProperty(id, parent) {}

void TransitionPropety::BindTransition(U7Transition* transition)
{
    // The same transition keeps its rows and only has its values read again.
    if (transition == m_transition)
        return Refresh();
    // A row that loses the keyboard as it goes must not write into the next transition.
    m_transition = nullptr;
    m_beforeDrag.clear();
    GenerateUI(nullptr, m_parameters);
    ClearContent();
    m_parameters = nullptr;
    m_transition = transition;
    if (!transition)
        return;

    auto* plugin = dynamic_cast<U7GenerateClipInterface*>(transition);
    QString name = transition->GetTransitionName();
    if (plugin)
        name = U7TransitionPluginManager::GetInstance()->GetDisplayName(
            name, U7Controller::GetU7Controller()->GetUiLanguage());
    auto* nameRow = Add(new CaptionRow(tr("名称"), Place()));
    nameRow->Row()->addWidget(MakeLabel(name, nameRow), 1);

    const ParamSpec& length = TransitionParam::kLength;
    m_length = Add(new PropertyRow(Tr(length.caption), length.range, "s", Place()));
    m_length->setObjectName("timeLen");
    // The row works in seconds and the parameter in milliseconds: 1.5 in the box goes out as 1500,
    // and Refresh divides by the same factor.
    connect(m_length, &PropertyRow::edited, this, [this](double seconds, bool commit) {
        Write(TransitionParam::kLength.key, NumberText::Fixed(seconds * kMsPerSecond), commit);
    });
    auto* rows = Add(new QWidget);
    m_parameters = new QVBoxLayout(rows);
    m_parameters->setContentsMargins(0, 0, 0, 0);
    // A transition's parameters have no keys.
    SetAnimTimeHost({});
    GenerateUI(plugin, m_parameters);
    Refresh();
}

void TransitionPropety::Refresh()
{
    // Also keeps m_length from being used before the first transition is bound, while it is still
    // null.
    if (!m_transition)
        return;
    m_length->ShowValue(m_transition->GetTimeLen() / kMsPerSecond);
    UpdateUI(dynamic_cast<U7GenerateClipInterface*>(m_transition));
}

void TransitionPropety::onPropertyValueChange(const std::string& name, const std::string& value)
{
    Write(U7GenerateClipInterface::GetFullParamName(name), value, EditIsFinal());
}

void TransitionPropety::Write(const std::string& key, const std::string& value, bool record)
{
    if (!m_transition)
        return;
    // Taken only when no snapshot is held. If a drag takes the length from 1000 through 1200 to
    // 1500, each command carries 1000 as its initial value, so the recorded one spans the whole
    // drag.
    if (m_beforeDrag.empty())
        m_transition->GetParameters(m_beforeDrag, false);
    auto* command = new U7TransitionPropertyChangeCommand(&U7Cutter::Instance(), m_transition);
    command->SetProperty(key, value);
    command->SetInitProperty(key, m_beforeDrag[key]);
    command->recordInHistory = record;
    if (record)
        m_beforeDrag.clear();
    U7CommandManager::Instance()->CallCommand(command);
}
