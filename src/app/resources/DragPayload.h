#pragma once

#include "clipmodel/U7Material.h"

#include <QPoint>

#include <optional>

class ManagerItem;
class QMimeData;

/// What a drag out of the resource panel carries. Any program can send these formats, so an address is believed only
/// when a living item has it, and a preset's id only when it is in the store's index. GUI thread.
namespace DragPayload {

/// The address of a ManagerItem, in decimal.
inline constexpr char kItem[] = "application/manageritem-pointer";
/// The address of a stock search card whose file is still downloading.
inline constexpr char kSearchCard[] = "application/search-result-card";
/// The id of a text style preset.
inline constexpr char kTextStylePreset[] = "application/text-style-preset";

struct Dragged {
    /// Ready for `U7Cutter::AddClip`; that of a preset is a text with its words and its style file.
    U7Material material;
    /// Where the item was grabbed, in its own coordinates.
    QPoint hotSpot = {};
    /// False while a card's file is downloading.
    bool ready = true;
};

QByteArray AddressOf(const ManagerItem* item);

/// Nothing when the data holds none of the three formats, or names something that does not exist.
std::optional<Dragged> Resolve(const QMimeData* data);

} // namespace DragPayload
