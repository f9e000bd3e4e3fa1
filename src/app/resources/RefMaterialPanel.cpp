#include "resources/RefMaterialPanel.h"

#include "PlatformOpen.h"

#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "resources/MediaFiles.h"
#include "shell/AppConstants.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>

#include <numeric>

namespace {

/// By kind.
constexpr std::array kTypes{ResourceType::Decal, ResourceType::Video, ResourceType::Audio};

bool HasSuffixIn(const QString& path, const QStringList& suffixes)
{
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

RefMaterialPanel::RefMaterialPanel(QWidget* parent)
    : QWidget(parent), m_header(MakeLabel({}, this)), m_add(new PushButton(this)), m_grid(new ItemGrid(this))
{
    m_grid->setMinimumHeight(ManagerItem::kDefaultSize.height() + 6);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_header, 0, 0);
    layout->addWidget(m_add, 0, 1, Qt::AlignRight);
    layout->addWidget(m_grid, 1, 0, 1, 2);
    connect(m_add, &QPushButton::clicked, this,
            [this] { addFiles(Prompts::OpenFiles(this, tr("导入"), {}, Filter())); });
    connect(this, &RefMaterialPanel::materialsChanged, this, &RefMaterialPanel::retranslateUi);
    retranslateUi();
}

bool RefMaterialPanel::isAudioFile(const QString& path)
{
    return HasSuffixIn(path, RefAudioExtensions);
}

bool RefMaterialPanel::isImageFile(const QString& path)
{
    return HasSuffixIn(path, RefImageExtensions);
}

bool RefMaterialPanel::isVideoFile(const QString& path)
{
    return HasSuffixIn(path, RefVideoExtensions);
}

QImage RefMaterialPanel::thumbnailOf(const Item& item)
{
    if (item.kind != Image)
        return item.tile->picture;
    // The whole picture, upright, as the service is to see it; the tile's is only a small copy.
    QImageReader reader(platform::RegularFileOrNone(item.filePath));
    reader.setAutoTransform(true);
    return reader.read();
}

void RefMaterialPanel::setLimits(int maxImages, int maxVideos, int maxAudios)
{
    m_limits = {std::max(maxImages, 0), std::max(maxVideos, 0), std::max(maxAudios, 0)};
    retranslateUi();
}

void RefMaterialPanel::retranslateUi()
{
    m_header->setText(tr("参考素材 %1/%2").arg(m_items.size()).arg(std::reduce(m_limits.begin(), m_limits.end())));
    m_add->setText(tr("导入"));
    m_add->setEnabled(HasRoom(Image) || HasRoom(Video) || HasRoom(Audio));
}

bool RefMaterialPanel::HasRoom(Kind kind) const
{
    return std::ranges::count(m_items, kind, &Item::kind) < m_limits[kind];
}

QString RefMaterialPanel::Filter() const
{
    QList<ResourceType> wanted;
    for (const Kind kind : {Image, Video, Audio}) {
        if (HasRoom(kind))
            wanted << kTypes[kind];
    }
    return MediaFiles::Filter(wanted.size() == 1 ? wanted.first() : ResourceType::None);
}

void RefMaterialPanel::addFiles(const QStringList& paths)
{
    qsizetype added = 0;
    for (const QString& path : paths)
        added += Add(path);
    if (added > 0)
        Q_EMIT materialsChanged();
    if (added < paths.size())
        Prompts::Warning(this, tr("导入失败"), tr("部分文件重复、不受支持或超出数量限制。"));
}

bool RefMaterialPanel::Add(const QString& path)
{
    if (std::ranges::count(m_items, path, &Item::filePath) > 0)
        return false;
    const bool image = isImageFile(path);
    if (!image && !isVideoFile(path) && !isAudioFile(path))
        return false;
    const Kind kind = image ? Image : isVideoFile(path) ? Video : Audio;
    if (!HasRoom(kind) || !MediaFiles::IsPlayable(path, kTypes[kind]))
        return false;
    auto* tile =
        new ManagerItem(nullptr, MediaFiles::Thumbnail(path, kTypes[kind]), QFileInfo(path).fileName(), path, true);
    tile->setNeedSelected(false);
    tile->setMenu(ManagerItem::Delete, true);
    connect(tile, &ManagerItem::actionTriggered, this, [this, tile] { Remove(tile); });
    m_grid->Add(tile);
    m_items.append({kind, path, tile});
    return true;
}

void RefMaterialPanel::Remove(ManagerItem* tile)
{
    m_items.removeIf([tile](const Item& item) { return item.tile == tile; });
    m_grid->Remove(tile);
    Q_EMIT materialsChanged();
}
