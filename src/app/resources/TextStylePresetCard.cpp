/*
 * Shows a saved preset as a tile whose menu can delete it from TextStylePresetStore, and whose
 * drag carries the id as UTF-8.
 */
#include "resources/TextStylePresetCard.h"

#include "kit/Prompts.h"
#include "resources/DragPayload.h"
#include "resources/TextStylePresetStore.h"

#include <QMimeData>

TextStylePresetCard::TextStylePresetCard(const QString& presetId, const U7Material& material, const QImage& thumbnail,
                                         const QString& name, QWidget* parent)
    : ManagerItem(&material, thumbnail, name, {}, true, parent), m_presetId(presetId)
{
    setMenu(Delete, true);
    connect(this, &ManagerItem::actionTriggered, this, [this] {
        // The store is touched only after a yes, and the warning follows only a confirmed removal
        // that failed. A refusal ends here without a message.
        if (AskToDelete(window(), GetText()) && !TextStylePresetStore::Instance().Remove(m_presetId))
            Prompts::Warning(window(), tr("删除"), tr("删除失败"));
    });
}

bool TextStylePresetCard::AskToDelete(QWidget* parent, const QString& name)
{
    return Prompts::Question(parent, tr("删除"), tr("确定删除预设“%1”？此操作无法撤销。").arg(name));
}

QMimeData* TextStylePresetCard::MakeDragData()
{
    auto* data = new QMimeData;
    data->setData(DragPayload::kTextStylePreset, m_presetId.toUtf8());
    return data;
}
