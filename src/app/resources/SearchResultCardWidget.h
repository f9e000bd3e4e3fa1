#pragma once

#include "resources/CloudManagerItem.h"

/// One result of the stock search. Once its file is downloaded, its drag carries that file.
class SearchResultCardWidget : public CloudManagerItem {
    Q_OBJECT
public:
    SearchResultCardWidget(const U7Material& material, const QString& title, QWidget* parent = nullptr);

    QMimeData* MakeDragData() override;

protected:
    /// The file belongs to the media cache, so nobody may move it.
    Qt::DropAction DragAction() const override { return Qt::CopyAction; }
};
