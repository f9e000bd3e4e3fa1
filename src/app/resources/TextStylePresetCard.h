#pragma once

#include "resources/ManagerItem.h"

/// The tile of one saved text style. Its drag carries the preset's id.
class TextStylePresetCard : public ManagerItem {
    Q_OBJECT
public:
    TextStylePresetCard(const QString& presetId, const U7Material& material, const QImage& thumbnail,
                        const QString& name, QWidget* parent = nullptr);

    /// Deleting a preset cannot be undone.
    static bool AskToDelete(QWidget* parent, const QString& name);

    QMimeData* MakeDragData() override;

protected:
    Qt::DropAction DragAction() const override { return Qt::CopyAction; }

private:
    QString m_presetId;
};
