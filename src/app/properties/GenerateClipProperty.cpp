/*
 * Turns a plug-in object's parameter definitions into rows, hands each edit to the subclass as
 * name and text, and keeps the rows and their keyframe buttons in step with the play head.
 * GenerateUI reads the time host while it makes the rows, so a host set afterwards adds no buttons
 * until the rows are made again. UpdateAnimUI evaluates the keys first and then shows the result
 * through UpdateUI.
 */
#include "properties/GenerateClipProperty.h"

#include "editing/U7Cutter.h"
#include "kit/U7UIUtility.h"
#include "plugins/U7GenerateClipInterface.h"
#include "properties/parts/GeneratedRows.h"
#include "properties/video/KeyedRows.h"
#include "shell/controls/AnimPropertyWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

GenerateClipProperty::~GenerateClipProperty() = default;

void GenerateClipProperty::SetAnimTimeHost(std::shared_ptr<IAnimTimeHost> host)
{
    m_timeHost = std::move(host);
}

void GenerateClipProperty::GenerateUI(U7GenerateClipInterface* object, QVBoxLayout* layout)
{
    // The old rows may outlive this call until they are deleted: they must not send anything meanwhile.
    if (m_rows)
        m_rows->disconnect(this);
    for (const auto& [name, buttons] : m_keyRows) {
        if (buttons)
            buttons->Unbind();
    }
    // Cleared before the early return below, so that a call with a null object leaves no rows for
    // UpdateUI to touch.
    m_rows = nullptr;
    m_keyRows.clear();
    if (layout)
        U7UIUtility::ClearLayout(layout);
    if (!object || !layout)
        return;
    m_rows = new GeneratedRows(object->GetParamDefs());
    layout->addWidget(m_rows);
    connect(m_rows, &GeneratedRows::edited, this,
            [this](const std::string& name, const std::string& value, bool commit) {
                // EditIsFinal() answers from this flag. It holds the row's `commit` only during
                // the call below and is true again afterwards, so that whatever is not a drag step
                // counts as final.
                m_final = commit;
                onPropertyValueChange(name, value);
                m_final = true;
            });
    if (!m_timeHost)
        return;
    for (const ParamDef& definition : object->GetParamDefs()) {
        U7AnimPropertyInterface* property = object->GetAnimPropertyByName(definition.name);
        CaptionRow* row = m_rows->RowOf(definition.name);
        if (!property || !row)
            continue;
        auto* buttons = new AnimPropertyWidget(row);
        buttons->BindHost(m_timeHost, property);
        row->Row()->addWidget(buttons);
        m_keyRows[definition.name] = buttons;
        // Both coordinates of a point are keyed by the first row's buttons.
        if (CaptionRow* second = m_rows->SecondRowOf(definition.name))
            LineUpWithKeyedRow(second, row);
    }
}

void GenerateClipProperty::UpdateUI(U7GenerateClipInterface* object)
{
    if (object && m_rows)
        m_rows->UpdateUI(object->GetParamDefs());
}

void GenerateClipProperty::UpdateAnimUI(U7GenerateClipInterface* object, const U7Time& time)
{
    if (!object)
        return;
    // Without a host there is nothing to turn `time` into an offset, and the keys are evaluated at
    // frame 0.
    const int frame = m_timeHost ? m_timeHost->GetFrameOffset(time) : 0;
    {
        // The play thread reads the definitions too.
        const std::lock_guard lock(U7Cutter::Instance().Mutex());
        object->ApplyGenerateParamsAtTime(frame);
    }
    UpdateUI(object);
    for (const auto& [name, buttons] : m_keyRows) {
        if (!buttons)
            continue;
        // Bound anew: an undo may have replaced the object's properties.
        buttons->BindHost(m_timeHost, object->GetAnimPropertyByName(name));
        buttons->UpdateProperty(frame);
    }
}
