#pragma once

#include "clipmodel/CustomizeAttrManager.h"

#include <QWidget>

#include <map>

class QVBoxLayout;
class U7TrackClip;
class VideoBasePropertyBaseSub;

/// The custom attributes of the one bound clip: a row per attribute to change or remove it, and a button that adds
/// one. Part of the transform page, which shows it for a single clip only. Rows follow the clip at each refresh.
class CustomAttributesSection : public QWidget {
    Q_OBJECT

public:
    explicit CustomAttributesSection(VideoBasePropertyBaseSub& page);

    /// Forgets every row, for another clip.
    void Clear();

private:
    struct Row {
        QWidget* row;
        QWidget* editor;
        CustomizeAttrManager::AttrType type;
    };

    static void Drop(const Row& row);
    U7TrackClip* Clip() const;
    void Sync();
    void CreateAttrUI(const QString& name, CustomizeAttrManager::AttrType type, bool flag, const QString& value);
    void ShowValue(const Row& row, bool flag, const QString& value);
    void SetValue(const QString& name, const QString& value);
    void Remove(const QString& name, CustomizeAttrManager::AttrType type);
    void OnAddAttr();

    VideoBasePropertyBaseSub& m_page;
    QVBoxLayout* m_rows;
    std::map<QString, Row> m_rowsByName;
};
