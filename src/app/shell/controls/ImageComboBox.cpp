/*
 * Shows the items of a combo box as pictures, both in the open list and in the closed box, and
 * falls back to the text for an item without one. Each added item passes through
 * `insertImageItem`, and `StoreImage` keeps its picture in the model, scaled to `m_imageSize`. The
 * delegate and `paintEvent` read it back from there and fit it to the space they have.
 */
#include "shell/controls/ImageComboBox.h"

#include "kit/Theme.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

void DrawFitted(QPainter& painter, const QPixmap& picture, const QRect& area)
{
    // The picture keeps its proportions and is centred. In a list row of 100 by 60 the delegate
    // leaves 76 by 48, where a picture of 80 by 60 is drawn at 64 by 48.
    QRect place({}, picture.size().scaled(area.size(), Qt::KeepAspectRatio));
    place.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(place, picture);
}

class ImageComboBoxDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QColor unselected = option.state & QStyle::State_MouseOver ? Theme::kHover : Theme::kControl;
        painter->fillRect(option.rect, option.state & QStyle::State_Selected ? Theme::kRaised : unselected);
        painter->setPen(Theme::kText);
        if (const auto picture = index.data(ImageComboBox::kImageRole).value<QPixmap>(); !picture.isNull())
            DrawFitted(*painter, picture, option.rect.adjusted(12, 6, -12, -6));
        else
            painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override
    {
        return {100, 60};
    }
};

} // namespace

ImageComboBox::ImageComboBox(QWidget* parent) : DarkComboBox(parent)
{
    setItemDelegate(new ImageComboBoxDelegate(this));
    view()->setMinimumWidth(120);
    setMinimumHeight(36);
}

void ImageComboBox::addImageItem(const QPixmap& picture, const QString& text, const QVariant& data)
{
    insertImageItem(count(), picture, text, data);
}

void ImageComboBox::addImageItem(const QString& path, const QString& text, const QVariant& data)
{
    // `baseName` ends at the first dot, so `a.b.png` is listed as `a`.
    if (const QPixmap picture(path); !picture.isNull())
        addImageItem(picture, text.isEmpty() ? QFileInfo(path).baseName() : text, data);
}

void ImageComboBox::insertImageItem(int index, const QPixmap& picture, const QString& text, const QVariant& data)
{
    // The item data below is set by this same index, so it must be the row that the item really
    // gets: -1 becomes 0, and a number past the end appends.
    index = std::clamp(index, 0, count());
    insertItem(index, text);
    setItemData(index, text, Qt::ToolTipRole);
    setItemData(index, data, kDataRole);
    StoreImage(index, picture);
}

void ImageComboBox::setImageSize(const QSize& size)
{
    m_imageSize = size;
    for (int index = 0; index < count(); ++index)
        StoreImage(index, itemData(index, kImageRole).value<QPixmap>());
}

void ImageComboBox::StoreImage(int index, const QPixmap& picture)
{
    // A null picture leaves the role as it is; for a new item it stays unset, which makes the
    // painting code use the text.
    if (!picture.isNull())
        setItemData(index, picture.scaled(m_imageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation), kImageRole);
}

void ImageComboBox::paintEvent(QPaintEvent* event)
{
    if (currentImage().isNull())
        return DarkComboBox::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // This draws the frame and the arrow without the item's text, whose place the picture takes.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    DrawFitted(painter, currentImage(),
               style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void ImageComboBox::wheelEvent(QWheelEvent* event)
{
    // The ignored event goes on to the parent, so turning the wheel over the box scrolls what
    // surrounds it and does not change the choice.
    event->ignore();
}
