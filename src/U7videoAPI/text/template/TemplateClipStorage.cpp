// The text template clip's parameter map, scene record and binary record.

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "foundation/NumberText.h"
#include "plugins/kit/Manifest.h"
#include "text/TextTemplateParams.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"
#include "text/template/TemplateFolder.h"

#include <QJsonDocument>

#include <nlohmann/json.hpp>

namespace {

using TextTemplateParam::kLayoutKey;
using TextTemplateParam::kTextsKey;
constexpr auto kPivotKey = "template_layout_pivot";
/// Enough to read the same float back.
constexpr int kPivotDigits = 9;

// Reads "x|y", so "0.5|0.25" gives (0.5, 0.25). A missing part reads as empty text, which fails as
// a number; a third part fails the size test, and the length test refuses infinities and NaN.
std::optional<QVector2D> ReadPivot(const QString& text)
{
    const QStringList parts = text.split(u'|');
    bool hasX = false;
    bool hasY = false;
    const QVector2D pivot(parts.value(0).toFloat(&hasX), parts.value(1).toFloat(&hasY));
    return parts.size() == 2 && hasX && hasY && qIsFinite(pivot.length()) ? std::optional(pivot) : std::nullopt;
}

} // namespace

std::map<QString, QString> U7TextTemplateClip::SlotTexts() const
{
    // Without slots there are no text clips to ask, so the texts last given are handed on and
    // survive a save.
    if (m_slots.empty())
        return m_textOverrides;
    std::map<QString, QString> texts;
    for (const TextSlot& slot : m_slots)
        texts[slot.id] = slot.textClip->Style().GetText();
    return texts;
}

// An override whose id has no slot stays in the map without effect, and a slot without an override
// keeps its text.
void U7TextTemplateClip::ApplyTextOverrides()
{
    for (const TextSlot& slot : m_slots) {
        if (const auto text = m_textOverrides.find(slot.id); text != m_textOverrides.end())
            slot.textClip->SetText(text->second);
    }
}

// Without slots the layout text last accepted is returned, so it is not lost on saving; with slots
// the live arrangement is exported.
QString U7TextTemplateClip::StoredLayoutJson() const
{
    return m_slots.empty() ? m_layoutJson : ExportLayoutJson();
}

// Empty text changes nothing. Without slots the layout is stored unchecked; with slots it is
// stored only after ApplyLayoutJson has taken it, so a refused one does not replace the last good
// one.
void U7TextTemplateClip::AcceptLayoutJson(const QString& json)
{
    if (!json.isEmpty() && (m_slots.empty() || ApplyLayoutJson(json)))
        m_layoutJson = json;
}

void U7TextTemplateClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    U7TrackClip::GetParameters(params, omitDefaults);
    QJsonObject texts;
    for (const auto& [id, text] : SlotTexts())
        texts[id] = text;
    params[kTextsKey] = QJsonDocument(texts).toJson(QJsonDocument::Compact).toStdString();
    if (const QString layout = StoredLayoutJson(); !layout.isEmpty())
        params[kLayoutKey] = layout.toStdString();
    if (m_pivot)
        params[kPivotKey] =
            NumberText::General(m_pivot->x(), kPivotDigits) + '|' + NumberText::General(m_pivot->y(), kPivotDigits);
}

void U7TextTemplateClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    const auto text = [&](const char* key) { return U7DraftParam::GetOr(params, key, QString()); };
    AcceptLayoutJson(text(kLayoutKey));
    // A new arrangement without a pivot is centred anew.
    if (const std::optional<QVector2D> pivot = ReadPivot(text(kPivotKey)); pivot || params.contains(kLayoutKey))
        m_pivot = pivot;

    if (const std::optional<Manifest::Json> texts = Manifest::ParseText(text(kTextsKey).toStdString());
        texts && texts->is_object()) {
        // The given texts replace the whole map rather than being merged into it. This happens
        // only for a JSON object; with other text the old overrides stay. A value that is not a
        // string becomes an empty text.
        m_textOverrides.clear();
        for (const auto& [id, value] : texts->items())
            m_textOverrides[QString::fromStdString(id)] =
                value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
        ApplyTextOverrides();
    }
    m_layoutDirty = true;
}

ClipData U7TextTemplateClip::SaveScene(U7SceneSaveContext& context) const
{
    ClipData data = U7TrackClip::SaveScene(context);
    // A template save keeps the media path that the base class wrote. Otherwise the path is made
    // portable, from the loaded folder when there are slots and from the clip's file path when
    // there are none.
    if (!context.templateSave)
        data.media_path =
            TextTemplate::MakePortableTemplatePath(m_slots.empty() ? GetFilepath() : m_directory).toStdString();
    return data;
}

bool U7TextTemplateClip::LoadScene(const ClipData& data, U7SceneLoadContext& context)
{
    const bool templateFound = Initialize(context.previewSetting);
    // The base class stands left of the &&, so its data is loaded even when the template was not
    // found, though the result is then false.
    return U7TrackClip::LoadScene(data, context) && templateFound;
}

// The order is a contract with deserialize: base record, number of texts, id and text pairs,
// layout, the two display scales, pivot x and y, and the pivot flag. New values can only go at the
// end.
void U7TextTemplateClip::serialize(QDataStream& out) const
{
    U7TrackClip::serialize(out);
    StreamWriter write(out);
    const std::map<QString, QString> texts = SlotTexts();
    write.Count(texts.size());
    for (const auto& [id, text] : texts)
        write(id, text);
    // The pivot is written even when there is none; the flag after it tells an absent pivot from
    // one at (0, 0).
    const QVector2D pivot = m_pivot.value_or(QVector2D());
    write(StoredLayoutJson(), m_displayScaleX, m_displayScaleY, pivot.x(), pivot.y(), m_pivot.has_value());
}

void U7TextTemplateClip::deserialize(QDataStream& in)
{
    U7TrackClip::deserialize(in);
    StreamReader read(in);
    // Each group is preceded by such a test, so a record that ends early is read as far as it
    // goes.
    if (!read.HasMore())
        return;

    m_textOverrides.clear();
    QString id;
    QString text;
    // Stops at the count or at the first pair that cannot be read, so a wrong count does not add
    // empty entries.
    for (int left = read.Count(); left > 0 && read(id, text); --left)
        m_textOverrides[id] = text;
    if (read.HasMore())
        AcceptLayoutJson(read.Next<QString>());

    float x = 0;
    float y = 0;
    // A scale pair with either value below kMinScale is dropped whole, and the clip keeps its
    // present display scale.
    if (read.HasMore() && read(x, y) && x >= kMinScale && y >= kMinScale) {
        m_displayScaleX = x;
        m_displayScaleY = y;
    }
    bool fixed = false;
    // Unlike the scale, a pivot that is missing or not flagged clears the present one.
    m_pivot = read.HasMore() && read(x, y, fixed) && fixed ? std::optional(QVector2D(x, y)) : std::nullopt;
    ApplyTextOverrides();
    m_layoutDirty = true;
}
