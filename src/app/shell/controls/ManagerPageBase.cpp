#include "shell/controls/ManagerPageBase.h"

#include "api/NetworkResourceManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

ManagerPageBase::ManagerPageBase(QWidget* parent) : QWidget(parent), m_fetcher(new NetworkResourceManager(this))
{
    connect(m_fetcher, &NetworkResourceManager::jsonArrayFetched, this, &ManagerPageBase::onJsonArrayFetched);
    connect(m_fetcher, &NetworkResourceManager::imageAndPathFetched, this, &ManagerPageBase::onImageAndPathFetched);
    connect(m_fetcher, &NetworkResourceManager::errorOccurred, this, &ManagerPageBase::onErrorOccurred);
}

void ManagerPageBase::onJsonArrayFetched(const QJsonArray& materials, int categoryId)
{
    for (const QJsonValue material : materials) {
        const auto address = [&](const char* file) {
            return QUrl::fromUserInput(material[file]["previewUrl"].toString());
        };
        if (material.isObject())
            m_fetcher->fetchImageAndPath(address("coverImage"), address("coverGifImage"), address("sourceFile"),
                                         material["materialName"].toString(), categoryId, material["id"].toInt());
    }
}
