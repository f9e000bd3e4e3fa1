#pragma once

#include <QColor>
#include <QJsonArray>
#include <QString>

#include <cstddef>
#include <mutex>
#include <vector>

struct ReferenceLineGuide {
    static constexpr QColor kDefaultColor{0, 102, 255, 255};

    bool vertical = true;
    /// Output pixels from the left edge, or for a horizontal line from the top.
    int position = 0;
    QColor color = kDefaultColor;

    bool operator==(const ReferenceLineGuide&) const = default;
};

struct ReferenceLineTemplate {
    QString name;
    std::vector<ReferenceLineGuide> lines;
    bool crosshairEnabled = false;

    bool operator==(const ReferenceLineTemplate&) const = default;
};

/// The templates in the form that the application's configuration stores.
QJsonArray ReferenceLineTemplatesToJson(const std::vector<ReferenceLineTemplate>& templates);
/// Passes over entries that are not objects; a missing member takes its default.
std::vector<ReferenceLineTemplate> ReferenceLineTemplatesFromJson(const QJsonArray& json);

/// The guide lines and the crosshair that the user lays over the preview, and named templates of them.
/// One per process. The GUI thread edits it while the play thread draws it, so the getters return copies.
class PreviewReferenceLine {
public:
    static PreviewReferenceLine& Instance();

    /// An invalid colour becomes the default one. The last used colour is left alone.
    void AddLine(bool vertical, int position, const QColor& color);
    /// Removes the lines only.
    void Clear();
    std::vector<ReferenceLineGuide> Lines() const;

    /// Hides the lines and the crosshair.
    void SetHidden(bool hidden);
    bool IsHidden() const;
    void SetCrosshairEnabled(bool enabled);
    bool IsCrosshairEnabled() const;
    bool HasAnyGuides() const;

    /// Also the colour of the crosshair. An invalid colour is ignored.
    void SetLastUsedColor(const QColor& color);
    QColor LastUsedColor() const;

    std::vector<ReferenceLineTemplate> Templates() const;
    void SetTemplates(std::vector<ReferenceLineTemplate> templates);
    /// False for a blank name or when there are no guides. The name may be one that is in use.
    bool SaveCurrentLinesAsTemplate(const QString& name);
    /// -1 when no template has exactly that name, once trimmed.
    int FindTemplateIndexByName(const QString& name) const;
    /// Replaces the lines and the crosshair; the colour of the template's last line becomes the last used one.
    bool ApplyTemplateAt(std::size_t index);
    /// False when there are no guides.
    bool OverwriteTemplateAt(std::size_t index);
    bool RemoveTemplateAt(std::size_t index);
    QString NextCustomTemplateName() const;

private:
    PreviewReferenceLine() = default;

    mutable std::recursive_mutex m_mutex;
    bool m_hidden = false;
    bool m_crosshairEnabled = false;
    QColor m_lastUsedColor = ReferenceLineGuide::kDefaultColor;
    std::vector<ReferenceLineGuide> m_lines;
    std::vector<ReferenceLineTemplate> m_templates;
};
