/*
 * Builds the drag for one search result: a local file URL once the clip is ready, and until then a
 * reference to this card with its title as plain text.
 */
#include "resources/SearchResultCardWidget.h"

#include "resources/DragPayload.h"

#include <QMimeData>
#include <QUrl>

SearchResultCardWidget::SearchResultCardWidget(const U7Material& material, const QString& title, QWidget* parent)
    : CloudManagerItem(&material, {}, title, material.GetOriginalFilePath(), false, parent)
{
}

QMimeData* SearchResultCardWidget::MakeDragData()
{
    WhenReady([] {});
    auto* data = new QMimeData;
    if (isClipReady()) {
        data->setUrls({QUrl::fromLocalFile(GetMaterial()->GetFilePath())});
    } else {
        data->setData(DragPayload::kSearchCard, DragPayload::AddressOf(this));
        data->setText(GetText());
    }
    return data;
}
