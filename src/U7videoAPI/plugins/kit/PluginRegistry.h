#pragma once

#include "plugins/kit/PluginTable.h"

#include <algorithm>
#include <mutex>
#include <vector>

/// The lookups that all plug-in registries share. The folder is scanned once, by the first query, under a lock.
/// Safe to call from any thread; a record stays valid for as long as its holder keeps the pointer.
template <class Desc>
class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;

    const QString& GetPluginRootDir() const { return m_rootDir; }

    /// Null when no plug-in has that name.
    std::shared_ptr<const Desc> GetPlugin(const QString& name) const
    {
        const auto table = EnsureLoaded();
        const auto found = table->plugins.find(name);
        return found == table->plugins.end() ? nullptr : found->second;
    }

    bool HasPlugin(const QString& name) const { return GetPlugin(name) != nullptr; }

    /// Every name, sorted.
    QStringList GetPluginList() const
    {
        const auto table = EnsureLoaded();
        QStringList names;
        for (const auto& entry : table->plugins)
            names << entry.first;
        return names;
    }

    /// The names of one category in display order.
    QStringList GetPluginList(const QString& category) const
    {
        return ListWhere([&](const Desc& desc) { return desc.category == category; });
    }

    QStringList GetCategories() const { return EnsureLoaded()->categories.Ids(); }

    QString GetCategoryDisplayName(const QString& category, bool english) const
    {
        return english ? EnglishCategoryName(category) : EnsureLoaded()->categories.NameOf(category);
    }

    QString GetDisplayName(const QString& name, bool english) const
    {
        const QString nameCn = english ? QString() : Field(name, &Desc::nameCn);
        return nameCn.isEmpty() ? EnglishName(name) : nameCn;
    }

    /// The path of the preview; empty when there is none.
    QString GetPluginGif(const QString& name) const { return Field(name, &Desc::gif); }

protected:
    explicit PluginRegistry(QString rootDir) : m_rootDir(std::move(rootDir)) {}

    /// Reads the root folder. Runs under the registry's lock, so it must not query the registry.
    virtual void Scan(PluginTable<Desc>& table) const = 0;
    virtual QString EnglishName(const QString& name) const { return name; }
    virtual QString EnglishCategoryName(const QString& category) const { return category; }

    bool IsEmpty() const { return EnsureLoaded()->plugins.empty(); }

    /// Makes the next query scan again.
    void Unload()
    {
        const std::lock_guard lock(m_mutex);
        m_table.reset();
    }

    /// One field of a plug-in's record; for an unknown name, the field's default.
    template <class Value, class Owner>
    Value Field(const QString& name, Value Owner::*field) const
    {
        const auto desc = GetPlugin(name);
        return desc ? (*desc).*field : Desc().*field;
    }

    /// The names of the matching plug-ins in display order.
    template <class Predicate>
    QStringList ListWhere(Predicate matches) const
    {
        const auto table = EnsureLoaded();
        std::vector<std::pair<int, QString>> ranked;
        for (const auto& [name, desc] : table->plugins) {
            if (matches(*desc))
                ranked.emplace_back(desc->order, name);
        }
        std::sort(ranked.begin(), ranked.end());
        QStringList names;
        for (const auto& entry : ranked)
            names << entry.second;
        return names;
    }

private:
    std::shared_ptr<const PluginTable<Desc>> EnsureLoaded() const
    {
        const std::lock_guard lock(m_mutex);
        if (!m_table) {
            auto table = std::make_shared<PluginTable<Desc>>();
            Scan(*table);
            m_table = std::move(table);
        }
        return m_table;
    }

    const QString m_rootDir;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const PluginTable<Desc>> m_table;
};
