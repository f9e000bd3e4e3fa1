/*
 * Holds the preview's guide lines, crosshair flag and named templates behind one mutex, and turns
 * templates into JSON and back. Saving or overwriting a template copies the current guides out,
 * and applying one copies them back in. Templates are addressed by index, which a removal shifts,
 * so an index found by name holds good only until the list next changes.
 */
#include "compositor/PreviewReferenceLine.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <algorithm>

namespace {

QColor OrDefault(const QColor& color)
{
    return color.isValid() ? color : ReferenceLineGuide::kDefaultColor;
}

std::vector<ReferenceLineGuide> LinesFromJson(const QJsonArray& json)
{
    std::vector<ReferenceLineGuide> lines;
    for (const QJsonValue line : json) {
        // Missing members give a vertical line at position 0, and a colour that cannot be parsed
        // becomes the default one.
        if (line.isObject())
            lines.push_back(
                {line["vertical"].toBool(true), line["position"].toInt(), OrDefault(QColor(line["color"].toString()))});
    }
    return lines;
}

} // namespace

QJsonArray ReferenceLineTemplatesToJson(const std::vector<ReferenceLineTemplate>& templates)
{
    QJsonArray json;
    for (const ReferenceLineTemplate& entry : templates) {
        QJsonArray lines;
        // HexArgb keeps the alpha, which the plain colour name would drop: the default colour is
        // written as #ff0066ff.
        for (const ReferenceLineGuide& line : entry.lines)
            lines.append(QJsonObject{{"vertical", line.vertical},
                                     {"position", line.position},
                                     {"color", OrDefault(line.color).name(QColor::HexArgb)}});
        json.append(QJsonObject{{"name", entry.name}, {"crosshairEnabled", entry.crosshairEnabled}, {"lines", lines}});
    }
    return json;
}

std::vector<ReferenceLineTemplate> ReferenceLineTemplatesFromJson(const QJsonArray& json)
{
    std::vector<ReferenceLineTemplate> templates;
    for (const QJsonValue entry : json) {
        if (entry.isObject())
            templates.push_back({entry["name"].toString(), LinesFromJson(entry["lines"].toArray()),
                                 entry["crosshairEnabled"].toBool()});
    }
    return templates;
}

PreviewReferenceLine& PreviewReferenceLine::Instance()
{
    // Built on the first call; should several threads arrive at once, the language has one build
    // it while the others wait.
    static PreviewReferenceLine instance;
    return instance;
}

void PreviewReferenceLine::AddLine(bool vertical, int position, const QColor& color)
{
    const std::lock_guard lock(m_mutex);
    m_lines.push_back({vertical, position, OrDefault(color)});
}

void PreviewReferenceLine::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_lines.clear();
}

std::vector<ReferenceLineGuide> PreviewReferenceLine::Lines() const
{
    const std::lock_guard lock(m_mutex);
    return m_lines;
}

void PreviewReferenceLine::SetHidden(bool hidden)
{
    const std::lock_guard lock(m_mutex);
    m_hidden = hidden;
}

bool PreviewReferenceLine::IsHidden() const
{
    const std::lock_guard lock(m_mutex);
    return m_hidden;
}

void PreviewReferenceLine::SetCrosshairEnabled(bool enabled)
{
    const std::lock_guard lock(m_mutex);
    m_crosshairEnabled = enabled;
}

bool PreviewReferenceLine::IsCrosshairEnabled() const
{
    const std::lock_guard lock(m_mutex);
    return m_crosshairEnabled;
}

bool PreviewReferenceLine::HasAnyGuides() const
{
    // The hidden flag plays no part, so hidden guides can still be saved. Methods that already
    // hold the lock call this one, which is why the mutex is recursive; a plain one would deadlock
    // here.
    const std::lock_guard lock(m_mutex);
    return m_crosshairEnabled || !m_lines.empty();
}

void PreviewReferenceLine::SetLastUsedColor(const QColor& color)
{
    const std::lock_guard lock(m_mutex);
    if (color.isValid())
        m_lastUsedColor = color;
}

QColor PreviewReferenceLine::LastUsedColor() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastUsedColor;
}

std::vector<ReferenceLineTemplate> PreviewReferenceLine::Templates() const
{
    const std::lock_guard lock(m_mutex);
    return m_templates;
}

void PreviewReferenceLine::SetTemplates(std::vector<ReferenceLineTemplate> templates)
{
    const std::lock_guard lock(m_mutex);
    m_templates = std::move(templates);
}

bool PreviewReferenceLine::SaveCurrentLinesAsTemplate(const QString& name)
{
    // The lock spans both the check and the copy, so the guides that were tested are the ones
    // stored.
    const std::lock_guard lock(m_mutex);
    if (name.trimmed().isEmpty() || !HasAnyGuides())
        return false;
    m_templates.push_back({name.trimmed(), m_lines, m_crosshairEnabled});
    return true;
}

int PreviewReferenceLine::FindTemplateIndexByName(const QString& name) const
{
    const std::lock_guard lock(m_mutex);
    const QString wanted = name.trimmed();
    // The first of several templates with the same name is found, and the match is case-sensitive.
    const auto found = std::ranges::find(m_templates, wanted, &ReferenceLineTemplate::name);
    return wanted.isEmpty() || found == m_templates.end() ? -1 : static_cast<int>(found - m_templates.begin());
}

bool PreviewReferenceLine::ApplyTemplateAt(std::size_t index)
{
    const std::lock_guard lock(m_mutex);
    if (index >= m_templates.size())
        return false;
    m_lines = m_templates[index].lines;
    m_crosshairEnabled = m_templates[index].crosshairEnabled;
    // A template of a crosshair alone has no last line, and back() on an empty vector is
    // undefined, so the last used colour then stays. The nested call takes the lock again.
    if (!m_lines.empty())
        SetLastUsedColor(m_lines.back().color);
    return true;
}

bool PreviewReferenceLine::OverwriteTemplateAt(std::size_t index)
{
    const std::lock_guard lock(m_mutex);
    if (index >= m_templates.size() || !HasAnyGuides())
        return false;
    // The template keeps its name and its place in the list.
    m_templates[index].lines = m_lines;
    m_templates[index].crosshairEnabled = m_crosshairEnabled;
    return true;
}

bool PreviewReferenceLine::RemoveTemplateAt(std::size_t index)
{
    const std::lock_guard lock(m_mutex);
    if (index >= m_templates.size())
        return false;
    // Later templates move down by one: after index 1 is removed, the one at 3 is found at 2.
    m_templates.erase(m_templates.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

QString PreviewReferenceLine::NextCustomTemplateName() const
{
    const std::lock_guard lock(m_mutex);
    // The number is the count plus one, so with two templates stored the name ends in 3. Nothing
    // is stored here.
    return QCoreApplication::translate("PreviewReferenceLine", "自定义 %1").arg(m_templates.size() + 1);
}
