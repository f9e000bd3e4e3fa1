#pragma once

#include "clipmodel/U7Material.h"

#include <QList>
#include <QObject>

#include <optional>

class U7TextClip;

/// The text styles that the user has saved: a folder for each, and an index. Process-wide; GUI thread.
class TextStylePresetStore : public QObject {
    Q_OBJECT
public:
    struct Preset {
        QString id;
        QString name;
    };

    static TextStylePresetStore& Instance();
    /// Reads the index in that folder.
    explicit TextStylePresetStore(QString root);

    const QList<Preset>& Presets() const { return m_presets; }
    /// Saves the clip's words and style with copies of its pictures and videos. A failure leaves nothing behind.
    bool SaveFromClip(U7TextClip* clip);
    bool Remove(const QString& presetId);

    // All are empty for an id that is not in the index.
    QString StyleFile(const QString& presetId) const;
    QString ThumbnailFile(const QString& presetId) const;
    QString PresetText(const QString& presetId) const;
    /// The text material from which a clip of that style is made.
    std::optional<U7Material> MaterialOf(const QString& presetId) const;

Q_SIGNALS:
    void presetsChanged();

private:
    QString FileOf(const QString& presetId, const QString& fileName) const;
    QString NextName() const;
    bool ReplaceIndex(const QList<Preset>& presets);

    QString m_root;
    QList<Preset> m_presets;
};
