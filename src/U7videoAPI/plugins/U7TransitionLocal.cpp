/*
 * Ties each built-in effect's number to its name and stores that number with the transition. The
 * name table serves both directions: materials are matched against it to find a type, and types
 * are looked up in it for display. Scene data carries the number in the type field, while a stream
 * carries it after the base class's record.
 */
#include "plugins/U7TransitionLocal.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/TransitionData.h"
#include "clipmodel/U7Material.h"

#include <QObject>

namespace {

// Holds the untranslated texts. The context "QObject" must match the QObject::tr calls below, or
// the translations are not found. Rows are searched by type, not indexed by number: ORound (9)
// stands before IRound (8), and None has no row.
constexpr std::pair<TransitionType, const char*> kNames[] = {
    {TransitionType::Fade, QT_TRANSLATE_NOOP("QObject", "渐变")},
    {TransitionType::HMove, QT_TRANSLATE_NOOP("QObject", "水平平移")},
    {TransitionType::VMove, QT_TRANSLATE_NOOP("QObject", "垂直平移")},
    {TransitionType::Diagonal, QT_TRANSLATE_NOOP("QObject", "对角移动")},
    {TransitionType::Diagonal2, QT_TRANSLATE_NOOP("QObject", "对角移动2")},
    {TransitionType::HLouver, QT_TRANSLATE_NOOP("QObject", "水平百叶窗")},
    {TransitionType::VLouver, QT_TRANSLATE_NOOP("QObject", "垂直百叶窗")},
    {TransitionType::ORound, QT_TRANSLATE_NOOP("QObject", "圆形外")},
    {TransitionType::IRound, QT_TRANSLATE_NOOP("QObject", "圆形内")},
};

} // namespace

U7TransitionLocal::U7TransitionLocal(TransitionType type, U7TrackClip* first, U7TrackClip* second)
    : U7Transition(TransitionLabel::Local, first, second), m_type(type)
{
}

TransitionType U7TransitionLocal::GetTransitionType(const U7Material* material)
{
    // The material must not be null; GenerateTransition checks that before the call.
    const QString path = material->GetFilePath();
    for (const auto& [type, name] : kNames) {
        // The source text matches in any interface language, a translated name only while its
        // language is in use.
        if (path == QString::fromUtf8(name) || path == QObject::tr(name))
            return type;
    }
    return TransitionType::None;
}

std::vector<std::pair<TransitionType, QString>> U7TransitionLocal::MaterialPaths()
{
    // The range constructor turns each row's UTF-8 text into a QString, untranslated and in table
    // order.
    return {std::begin(kNames), std::end(kNames)};
}

QString U7TransitionLocal::GetTransitionName(TransitionType type)
{
    for (const auto& [candidate, name] : kNames) {
        if (candidate == type)
            return QObject::tr(name);
    }
    return {};
}

TransitionData U7TransitionLocal::SaveScene() const
{
    TransitionData data = U7Transition::SaveScene();
    // Must follow the base call, which writes the label here. A VLouver is thus saved as 7, not as
    // 1.
    data.transitionType = static_cast<std::int32_t>(m_type);
    return data;
}

bool U7TransitionLocal::LoadScene(const TransitionData& data)
{
    // The counterpart of SaveScene: the field holds the effect's number, not the label.
    m_type = static_cast<TransitionType>(data.transitionType);
    return U7Transition::LoadScene(data);
}

void U7TransitionLocal::serialize(QDataStream& stream) const
{
    U7Transition::serialize(stream);
    // Comes after the base record; deserialize relies on the same order.
    StreamWriter{stream}(m_type);
}

void U7TransitionLocal::deserialize(QDataStream& stream)
{
    U7Transition::deserialize(stream);
    StreamReader{stream}(m_type);
}
