/*
 * Keeps ids unique in order of first arrival; names are stored apart and may precede their id.
 */
#include "plugins/kit/PluginTable.h"

void PluginCategories::Add(const QString& id)
{
    if (!id.isEmpty() && !m_ids.contains(id))
        m_ids << id;
}

void PluginCategories::SetName(const QString& id, const QString& nameCn)
{
    if (!id.isEmpty() && !nameCn.isEmpty())
        m_names.insert(id, nameCn);
}

// The first name stays, unlike with SetName.
void PluginCategories::SetNameIfMissing(const QString& id, const QString& nameCn)
{
    if (!m_names.contains(id))
        SetName(id, nameCn);
}
