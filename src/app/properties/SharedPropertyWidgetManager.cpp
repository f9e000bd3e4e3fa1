/*
 * Lends each shared page to one host at a time and builds it on first demand. A request is
 * checked, a missing page comes from the factory, the previous holder is told to detach it, and
 * the page is then handed over under the parking widget for the caller to place. Parallel arrays
 * indexed by page type hold the page, its holder and the holder's lifetime, so these entries must
 * change together.
 */
#include "properties/SharedPropertyWidgetManager.h"

#include "properties/ClipPropertyWidgetInterface.h"

#include <QWidget>

SharedPropertyWidgetManager* SharedPropertyWidgetManager::GetInstance()
{
    if (SharedPropertyWidgetManager* instance = s_instance.load())
        return instance;
    const std::lock_guard lock(s_mutex);
    // Another thread may have created the instance between the unlocked test and the lock, so the
    // pointer is tested again.
    if (!s_instance.load())
        s_instance = new SharedPropertyWidgetManager;
    return s_instance.load();
}

void SharedPropertyWidgetManager::ReleaseInstance()
{
    const std::lock_guard lock(s_mutex);
    delete s_instance.exchange(nullptr);
}

SharedPropertyWidgetManager::~SharedPropertyWidgetManager()
{
    // Parked pages go with it; the others belong to the hosts that hold them.
    delete m_parking.data();
}

QWidget* SharedPropertyWidgetManager::parkingWidget()
{
    if (!m_parking) {
        m_parking = new QWidget;
        m_parking->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_parking;
}

SharedPropertyPageHost* SharedPropertyWidgetManager::OwnerOf(SharedWidgetType type) const
{
    if (type < 0 || type >= kTypeCount || !m_pages[type])
        return nullptr;
    // A null QPointer means either a deleted host or one that is no QObject; the flag tells the
    // two apart.
    if (m_ownerIsObject[type] && !m_ownerObjects[type])
        return nullptr;
    return m_owners[type];
}

QWidget* SharedPropertyWidgetManager::acquire(SharedWidgetType type, SharedPropertyPageHost* host,
                                              QWidget* (*factory)())
{
    if (type < 0 || type >= kTypeCount || !host || !factory)
        return nullptr;
    if (!m_pages[type]) {
        m_owners[type] = nullptr;
        if (QWidget* page = factory()) {
            m_pages[type] = page;
            // A page deleted with its host is simply made again later.
            connect(page, &QObject::destroyed, this, [this, type] {
                m_pages[type] = nullptr;
                m_owners[type] = nullptr;
            });
        }
    }
    QWidget* page = m_pages[type];
    if (!page)
        return nullptr;
    if (m_owners[type] == host)
        return page;
    SharedPropertyPageHost* previous = m_owners[type];
    // Worked out before the entries below are overwritten with the new host.
    const bool previousGone = m_ownerIsObject[type] && !m_ownerObjects[type];
    if (previous && !previousGone)
        previous->detachSharedPage(page);
    m_owners[type] = host;
    m_ownerObjects[type] = dynamic_cast<QObject*>(host);
    m_ownerIsObject[type] = m_ownerObjects[type] != nullptr;
    // Leaving the previous host's widget tree keeps the page from being deleted with it. setParent
    // also hides the page.
    page->setParent(parkingWidget());
    return page;
}
