#pragma once

#include "clipmodel/ResourceType.h"

#include <QString>

/// Names one piece of media or one plug-in resource. A plain value.
class U7Material {
public:
    /// The resource id of everything that is not a cloud resource.
    static constexpr int kNoResourceId = -1;

    /// For a remote `path` the cached copy is looked up at once.
    U7Material(ResourceType type, const QString& path, const QString& label,
               ResourceSubType subType = ResourceSubType::Local, int resourceId = kNoResourceId);

    /// The original path is the identity; no other field takes part.
    bool operator==(const U7Material& other) const { return m_originalPath == other.m_originalPath; }

    ResourceType GetType() const { return m_type; }
    ResourceSubType GetSubType() const { return m_subType; }
    QString GetLabel() const { return m_label; }
    void SetLabel(const QString& label) { m_label = label; }
    int GetResourceId() const { return m_resourceId; }
    bool IsLocal() const { return m_isLocal; }

    /// The path to open: the cached copy of a remote original when one is known, else the original.
    QString GetFilePath() const { return m_isLocal || m_localPath.isEmpty() ? m_originalPath : m_localPath; }
    QString GetOriginalFilePath() const { return m_originalPath; }
    void SetLocalFilePath(const QString& path) { m_localPath = path; }

    /// The style file a text material was made from; carried along, not interpreted here.
    QString GetTextStylePresetPath() const { return m_textStylePresetPath; }
    void SetTextStylePresetPath(const QString& path) { m_textStylePresetPath = path; }

private:
    ResourceType m_type;
    ResourceSubType m_subType;
    QString m_label;
    QString m_originalPath;
    int m_resourceId;
    QString m_localPath;
    bool m_isLocal;
    QString m_textStylePresetPath;
};
