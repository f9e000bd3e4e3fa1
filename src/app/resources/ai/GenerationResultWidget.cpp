#include "resources/ai/GenerationResultWidget.h"

#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"

#include <QEvent>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>

GenerationResultWidget::GenerationResultWidget(QWidget* parent)
    : GenerationResultInterface(parent),
      m_heading(MakeLabel({}, this)),
      m_grid(new ItemGrid(this)),
      m_loadMore(new ItemButton(this))
{
    LayOut(m_heading, m_grid);
    m_loadMore->button()->setIcon(QIcon(":/icon/resources/icon/PlusMedia.png"));
    m_loadMore->button()->setIconSize({14, 14});
    m_grid->Flow()->addWidget(m_loadMore);
    connect(m_loadMore->button(), &QPushButton::pressed, this, &GenerationResultWidget::onLoadMore);
    GenerationResultWidget::retranslateUi();
}

void GenerationResultWidget::retranslateUi()
{
    m_heading->setText(tr("生成结果（下载后可拖拽至轨道）"));
    m_loadMore->button()->setText(tr("查看更多"));
    retranslateResultItems();
}

void GenerationResultWidget::ClearResult()
{
    GenerationResultInterface::ClearResult();
    m_grid->Clear();
    m_places.clear();
    m_needsFirstLoad = true;
    m_pageIndex = 0;
}

void GenerationResultWidget::AddNewItems(const QList<QString>& ids, bool immediate, bool append)
{
    if (immediate) {
        for (const QString& id : ids)
            m_places.insert(append ? m_places.size() : 0, {id});
    }
    GenerationResultInterface::AddNewItems(ids, immediate, append);
}

void GenerationResultWidget::AddUIItem(const QString& id, ManagerItem* item)
{
    auto place = std::ranges::find_if(m_places, [&](const Place& each) { return each.id == id && !each.item; });
    if (place == m_places.end())
        place = m_places.insert(place, {id});
    const auto before = std::count_if(m_places.begin(), place, [](const Place& each) { return !each.item.isNull(); });
    place->item = item;
    m_grid->Add(item, static_cast<int>(before));
}

void GenerationResultWidget::AddNewItemWithUIItem(const QString& id, ManagerItem* item)
{
    m_places.prepend({id});
    AddUIItem(id, item);
}

ManagerItem* GenerationResultWidget::GetUIItem(const QString& id) const
{
    const auto place = std::ranges::find_if(m_places, [&](const Place& each) { return each.id == id && each.item; });
    return place == m_places.end() ? nullptr : place->item.data();
}

void GenerationResultWidget::RemoveUIItem(const QString& id)
{
    if (ManagerItem* item = GetUIItem(id)) {
        m_places.removeIf([item](const Place& place) { return place.item == item; });
        m_grid->Remove(item);
    }
}

void GenerationResultWidget::UpdateItemId(const QString& oldId, const QString& newId)
{
    if (const auto place = std::ranges::find(m_places, oldId, &Place::id); place != m_places.end())
        place->id = newId;
}

void GenerationResultWidget::SelectItem(ManagerItem* item)
{
    m_grid->Select(item);
}

void GenerationResultWidget::onLoadMore()
{
    if (!U7VideoApp::GetU7VideoApp()->IsLoggedIn())
        return;
    m_needsFirstLoad = false;
    ++m_pageIndex;
    // An expired login may have cleared the list meanwhile.
    if (!LoadHistoryPage())
        m_pageIndex = std::max(m_pageIndex - 1, 0);
}

void GenerationResultWidget::showEvent(QShowEvent* /*event*/)
{
    if (m_needsFirstLoad)
        onLoadMore();
}

void GenerationResultWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void GenerationResultWidget::FetchCover(const QString& id, const QUrl& cover,
                                        std::function<void(ManagerItem&, const QImage&)> show)
{
    if (!cover.isValid())
        return;
    if (!m_covers) {
        m_covers = new QNetworkAccessManager(this);
        m_covers->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkReply* reply = m_covers->get(QNetworkRequest(cover));
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, show = std::move(show)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QImage picture = QImage::fromData(reply->readAll());
        ManagerItem* item = GetUIItem(id);
        if (!picture.isNull() && item)
            show(*item, picture);
    });
}
