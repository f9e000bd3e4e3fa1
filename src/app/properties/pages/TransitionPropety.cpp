#include "properties/pages/TransitionPropety.h"

#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"
#include "foundation/NumberText.h"
#include "kit/Labels.h"
#include "plugins/U7TransitionPlugin.h"
#include "plugins/U7TransitionPluginManager.h"
#include "properties/parts/GeneratedRows.h"
#include "properties/parts/PropertyRow.h"
#include "shell/U7Controller.h"

#include <QHBoxLayout>

namespace {

constexpr double kMsPerSecond = 1000;

} // namespace

TransitionPropety::TransitionPropety(PropertyPageId id, QWidget* parent) : PropertyContentWidgetBase(id, parent)
{
    SetupUI(TransitionPropety::SetupContentUI());
}

void TransitionPropety::BindTransition(U7Transition* transition)
{
    if (transition == m_transition)
        return Refresh();
    // A row that loses the keyboard as it goes must not write into the next transition.
    m_transition = nullptr;
    m_beforeDrag.clear();
    ClearContent();
    m_transition = transition;
    if (!transition)
        return;

    const auto* plugin = dynamic_cast<U7GenerateClipInterface*>(transition);
    QString name = transition->GetTransitionName();
    if (plugin)
        name = U7TransitionPluginManager::GetInstance()->GetDisplayName(
            name, U7Controller::GetU7Controller()->GetUiLanguage());
    auto* nameRow = Add(new CaptionRow(tr("名称")));
    nameRow->Row()->addWidget(MakeLabel(name, nameRow), 1);

    m_length = Add(new PropertyRow(tr("时长"), {0.1, 10, 2}, "s"));
    m_length->setObjectName("timeLen");
    connect(m_length, &PropertyRow::edited, this, [this](double seconds, bool commit) {
        Write("timeLen", NumberText::Fixed(seconds * kMsPerSecond), commit);
    });
    m_parameters = Add(new GeneratedRows(plugin ? plugin->GetParamDefs() : std::vector<ParamDef>()));
    connect(m_parameters, &GeneratedRows::edited, this,
            [this](const std::string& parameter, const std::string& value, bool commit) {
                Write(U7GenerateClipInterface::GetFullParamName(parameter), value, commit);
            });
    Refresh();
}

void TransitionPropety::Refresh()
{
    if (!m_transition)
        return;
    m_length->ShowValue(m_transition->GetTimeLen() / kMsPerSecond);
    if (const auto* plugin = dynamic_cast<U7GenerateClipInterface*>(m_transition))
        m_parameters->UpdateUI(plugin->GetParamDefs());
}

void TransitionPropety::Write(const std::string& key, const std::string& value, bool record)
{
    if (!m_transition)
        return;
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
