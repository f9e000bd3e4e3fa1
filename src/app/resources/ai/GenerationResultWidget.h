#pragma once

#include "resources/ai/GenerationResultInterface.h"

#include <QPointer>

#include <algorithm>
#include <functional>

class ItemButton;
class ManagerItem;
class QNetworkAccessManager;
class QUrl;

/// The results of a cloud generation: tiles in a fixed order, whenever each arrives, and the history page by page.
///
/// A subclass announces ids with `AddNewItems`, asks the service about them in `onUpdate`, gives each a tile with
/// `AddUIItem` and ends its polling with `ItemFinished`.
class GenerationResultWidget : public GenerationResultInterface {
    Q_OBJECT
public:
    explicit GenerationResultWidget(QWidget* parent = nullptr);

    /// Also deletes the tiles, and starts the history anew.
    void ClearResult() override;
    virtual void retranslateUi();

protected:
    static constexpr int kPageSize = 10;

    /// Fetches the page `pageIndex()`. False when it held nothing.
    virtual bool LoadHistoryPage() = 0;
    virtual void retranslateResultItems() {}
    /// The first page is 1.
    int pageIndex() const { return m_pageIndex; }
    /// For a page that is answered later: it was not read, so that "more" asks for it again.
    void StepPageBack() { m_pageIndex = std::max(m_pageIndex - 1, 0); }

    /// With `immediate`, each id also gets a place: at the end, or else at the front.
    void AddNewItems(const QList<QString>& ids, bool immediate, bool append) override;
    /// Takes the tile and shows it at the id's place; an id without one comes last.
    void AddUIItem(const QString& id, ManagerItem* item);
    /// The same at the front, for a generation that the service does not know yet.
    void AddNewItemWithUIItem(const QString& id, ManagerItem* item);
    ManagerItem* GetUIItem(const QString& id) const;
    bool IsItemExisted(const QString& id) const { return GetUIItem(id) != nullptr; }
    void RemoveUIItem(const QString& id);
    void UpdateItemId(const QString& oldId, const QString& newId);
    void SelectItem(ManagerItem* item);
    /// Fetches a generation's cover; `show` gets its tile and the picture, if both are still there when it arrives.
    void FetchCover(const QString& id, const QUrl& cover, std::function<void(ManagerItem&, const QImage&)> show);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Place {
        QString id;
        /// Null until the tile arrives.
        QPointer<ManagerItem> item = {};
    };

    void onLoadMore();

    QNetworkAccessManager* m_covers = nullptr;
    QLabel* m_heading;
    ItemGrid* m_grid;
    ItemButton* m_loadMore;
    QList<Place> m_places;
    int m_pageIndex = 0;
    bool m_needsFirstLoad = true;
};
