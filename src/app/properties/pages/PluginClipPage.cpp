/*
 * Builds the page of an effect or filter clip anew whenever the binding changes. `OnBound` clears
 * what belonged to the previous clip, then adds the name and, by the kind of clip, generated
 * parameter rows, a single intensity row or a notice that the plug-in is missing. Edits of either
 * kind of row go through `m_edits` as changes to one clip. `m_clip` and `m_plugin` are set only
 * while generated rows are shown.
 */
#include "properties/pages/PluginClipPage.h"

#include "clips/U7EffectLocalPlugin.h"
#include "editing/U7Cutter.h"
#include "kit/Labels.h"
#include "kit/Translations.h"
#include "plugins/FilterParams.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7LutFilterManager.h"
#include "properties/parts/GeneratedRows.h"
#include "shell/U7Controller.h"
#include "shell/controls/ClipAnimTimeHost.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kTitleWidth = 120;

// The first cast that fits decides where the name comes from. A clip that fits none is looked up
// by its label among the table filters.
QString DisplayName(const U7TrackClip& clip)
{
    const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
    if (const auto* builtIn = dynamic_cast<const U7FilterLocal*>(&clip))
        return builtIn->GetFilterName();
    if (const auto* shader = dynamic_cast<const U7EffectLocalPlugin*>(&clip))
        return U7EffectLocalPluginManager::GetInstance()->GetDisplayName(shader->GetEffectName(), english);
    if (const auto* effect = dynamic_cast<const U7EffectClip*>(&clip))
        return U7EffectPluginManager::GetInstance()->GetDisplayName(effect->GetEffectName(), english);
    return U7LutFilterManager::GetInstance()->GetDisplayName(clip.GetLabel(), english);
}

} // namespace

void PluginClipPage::OnBound()
{
    // All that refers to the previous clip goes before anything new is added. With both pointers
    // null, `onPropertyValueChange` ignores a late change from an old control.
    m_edits.Abandon();
    m_clip = nullptr;
    m_plugin = nullptr;
    SetAnimTimeHost({});
    GenerateUI(nullptr, nullptr);
    // The old rows hold their clip until they are deleted.
    for (QObject* sender : findChildren<PropertyRow*>())
        sender->disconnect(this);
    ClearControls();
    if (Clips().empty())
        return;
    U7TrackClip& clip = *Clips().back();
    Add(MakeLabel(tr("参数"), this))->setMinimumWidth(kTitleWidth);
    const auto* effect = dynamic_cast<U7EffectClip*>(&clip);
    const bool missing = effect && effect->IsPluginMissing();
    if (missing) {
        Add(MakeLabel(tr("特效插件未安装或已删除，预览将跳过该片段。请确认 effect_plugin 目录完整。"), this, "@danger"))
            ->setWordWrap(true);
    }
    auto* name = Add(new CaptionRow(tr("名称"), Place()));
    name->Row()->addWidget(MakeLabel(DisplayName(clip), name), 1);

    // Without its plug-in an effect shows just the notice and its name.
    if (missing)
        return;
    // An effect that is present but has no generated parameters gets no further rows; intensity is
    // for filters.
    if (auto* plugin = dynamic_cast<U7GenerateClipInterface*>(&clip))
        AddParameters(clip, *plugin);
    else if (!effect)
        AddIntensity(clip);
}

void PluginClipPage::AddIntensity(U7TrackClip& clip)
{
    const ParamSpec& spec =
        dynamic_cast<U7FilterLocal*>(&clip) ? FilterParam::kBuiltInIntensity : FilterParam::kTableIntensity;
    const ClipValue intensity = ClipValue::Of(spec);
    auto* row = Add(new PropertyRow(Tr(spec.caption), spec.range, {}, Place()));
    row->setObjectName("intensity");
    // The handler holds the clip by reference and `this` is its context, which is why `OnBound`
    // can cut it off with `disconnect(this)` before the row itself is gone.
    connect(row, &PropertyRow::edited, this, [=, this, &clip](double value, bool commit) {
        m_edits.Apply(
            {&clip}, [&](U7TrackClip&) { return intensity.write(clip, value); }, commit);
    });
    OnRefresh([=, &clip] { row->ShowValue(intensity.read(clip)); });
}

void PluginClipPage::AddParameters(U7TrackClip& clip, U7GenerateClipInterface& plugin)
{
    m_clip = &clip;
    m_plugin = &plugin;
    SetAnimTimeHost(std::make_shared<ClipAnimTimeHost>(&clip));
    auto* rows = Add(new QWidget);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    GenerateUI(&plugin, layout);
    // The time is read at each refresh, so animated rows show their values at the playhead and not
    // at the time of binding.
    OnRefresh([this, &plugin] { UpdateAnimUI(&plugin, U7Cutter::Instance().GetCurTime()); }, true);
}

void PluginClipPage::onPropertyValueChange(const std::string& name, const std::string& value)
{
    if (!m_clip || !m_plugin)
        return;
    // An animated property is keyed by its id and its text is converted by the plug-in; any other
    // parameter is keyed by its full name and keeps the text as typed. One call fills just one of
    // the two maps.
    ClipChange change;
    if (const U7AnimPropertyInterface* property = m_plugin->GetAnimPropertyByName(name))
        change.animated[property->GetId()] = m_plugin->FormatAnimValueFromUiString(name, value);
    else
        change.parameters[m_plugin->GetFullParamName(name)] = value;
    m_edits.Apply(
        {m_clip}, [&](U7TrackClip&) { return change; }, EditIsFinal());
}
