#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

/// What every kind of plug-in says about itself. A kind that has no use for a field leaves it empty.
struct PluginDesc {
    QString name; ///< the registry key, which drafts store
    QString nameCn;
    QString category;
    QString categoryCn;
    QString folder; ///< absolute path of the folder that holds the manifest
    QString gif;    ///< absolute path of the preview; empty when there is none
    int order = 0;  ///< lists are sorted by it, then by name
};

/// The categories of a registry in the order they were met, with their Chinese names. Empty texts are ignored.
class PluginCategories {
public:
    void Add(const QString& id);
    void SetName(const QString& id, const QString& nameCn);
    void SetNameIfMissing(const QString& id, const QString& nameCn);

    const QStringList& Ids() const { return m_ids; }
    /// The id itself when the category has no Chinese name.
    QString NameOf(const QString& id) const { return m_names.value(id, id); }

private:
    QStringList m_ids;
    QMap<QString, QString> m_names;
};

/// The result of one scan of a plug-in folder. It never changes once the registry has published it.
template <class Desc>
struct PluginTable {
    std::map<QString, std::shared_ptr<const Desc>> plugins;
    PluginCategories categories;

    /// The first plug-in of a name wins: false when the name is taken.
    bool Add(const Desc& desc) { return plugins.try_emplace(desc.name, std::make_shared<Desc>(desc)).second; }
    /// The last plug-in of a name wins.
    void Replace(const Desc& desc) { plugins.insert_or_assign(desc.name, std::make_shared<Desc>(desc)); }
};
