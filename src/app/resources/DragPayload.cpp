/*
 * Writes a tile's address into drag data and turns drag data back into a material. Resolve tries a
 * preset id first, then looks for a tile among the living widgets.
 */
#include "resources/DragPayload.h"

#include "resources/CloudManagerItem.h"
#include "resources/TextStylePresetStore.h"

#include <QApplication>
#include <QMimeData>

namespace DragPayload {
namespace {

ManagerItem* FindItem(const QByteArray& address)
{
    const quintptr wanted = address.toULongLong();
    // The number is only compared with living widgets, never dereferenced. Text that is not a
    // number reads as 0, which matches none.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (reinterpret_cast<quintptr>(widget) == wanted)
            return qobject_cast<ManagerItem*>(widget);
    }
    return nullptr;
}

} // namespace

QByteArray AddressOf(const ManagerItem* item)
{
    return QByteArray::number(reinterpret_cast<quintptr>(item));
}

std::optional<Dragged> Resolve(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    if (data->hasFormat(kTextStylePreset)) {
        const auto material =
            TextStylePresetStore::Instance().MaterialOf(QString::fromUtf8(data->data(kTextStylePreset)));
        return material ? std::optional(Dragged{*material}) : std::nullopt;
    }
    // With neither item format the data is empty, so the search finds nothing and the result is
    // empty.
    ManagerItem* item = FindItem(data->data(data->hasFormat(kSearchCard) ? kSearchCard : kItem));
    if (!item || !item->CanAddToTimeline())
        return std::nullopt;
    const auto* cloud = qobject_cast<CloudManagerItem*>(item);
    return Dragged{*item->GetMaterial(), item->GetPressPos(), !cloud || cloud->isClipReady()};
}

} // namespace DragPayload
