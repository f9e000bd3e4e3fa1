#pragma once

#include "resources/ItemGrid.h"

#include <vector>

struct CloudMaterialInfo;
class QTimer;
class WorkQueue;

/// The cards of the stock material that matches a query. The service is asked off the GUI thread.
class MaterialSearchResultWidget : public ItemGrid {
    Q_OBJECT
public:
    explicit MaterialSearchResultWidget(QWidget* parent = nullptr);
    /// Does not wait for a service that does not answer: the search and the covers under way end at once, unheard.
    ~MaterialSearchResultWidget() override;

    /// Searches when the query has stood still for a moment. An empty or unchanged one is ignored.
    void updateQueryContent(const QString& query);

private:
    void Search();
    void ShowResults(int code, const std::vector<CloudMaterialInfo>& found);
    void AddCard(const CloudMaterialInfo& found);

    QString m_query;
    /// Counts the searches asked, so that only the latest one's answer is shown.
    int m_asked = 0;
    QTimer* m_pause;
    /// One thread, so that the answers come in the order of the queries.
    WorkQueue* m_searches;
    WorkQueue* m_covers;
};
