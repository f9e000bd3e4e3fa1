/*
 * Connects the fetcher's three results to virtual handlers and answers each list of materials with
 * one preview request per material.
 */
#include "shell/controls/ManagerPageBase.h"

#include "api/CloudRecords.h"
#include "api/NetworkResourceManager.h"

#include <QUrl>

ManagerPageBase::ManagerPageBase(QWidget* parent) : QWidget(parent), m_fetcher(new NetworkResourceManager(this))
{
    // The handlers are virtual, so a subclass's override is what runs. An override of
    // `onMaterialsFetched` that does not call this one requests no previews.
    connect(m_fetcher, &NetworkResourceManager::jsonArrayFetched, this, &ManagerPageBase::onMaterialsFetched);
    connect(m_fetcher, &NetworkResourceManager::imageAndPathFetched, this, &ManagerPageBase::onImageAndPathFetched);
    connect(m_fetcher, &NetworkResourceManager::errorOccurred, this, &ManagerPageBase::onErrorOccurred);
}

void ManagerPageBase::onMaterialsFetched(const std::vector<CloudMaterialInfo>& materials, int categoryId)
{
    for (const CloudMaterialInfo& material : materials)
        m_fetcher->fetchImageAndPath(
            QUrl::fromUserInput(material.coverImageUrl), QUrl::fromUserInput(material.coverGifImageUrl),
            QUrl::fromUserInput(material.sourceFileUrl), material.materialName, categoryId, material.id);
}
