#pragma once

#include "api/CloudRecords.h"

#include <QWidget>

#include <vector>

class NetworkResourceManager;

/// The base of a page that lists cloud materials: it fetches the preview of every material of a fetched page.
class ManagerPageBase : public QWidget {
    Q_OBJECT

public:
    explicit ManagerPageBase(QWidget* parent = nullptr);

protected:
    NetworkResourceManager& Fetcher() const { return *m_fetcher; }

    virtual void onMaterialsFetched(const std::vector<CloudMaterialInfo>& materials, int categoryId);
    virtual void onImageAndPathFetched(const QImage& image, const QString& gifUrl, const QString& materialUrl,
                                       const QString& name, int typeId, int id) = 0;
    virtual void onErrorOccurred(const QString& message) = 0;

private:
    NetworkResourceManager* m_fetcher;
};
