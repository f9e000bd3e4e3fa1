/*
 * Ties each built-in filter's number, material path and display name together in one table, which
 * the lookups below search. Initialize() turns the material's path into the filter type; after
 * that the type alone decides the name shown. A data stream carries the type itself, so reading
 * one sets it without looking at the path.
 */
#include "plugins/U7FilterLocal.h"

#include "clipmodel/StreamIO.h"

#include <QObject>

namespace {

struct BuiltinFilter {
    FilterType type;
    QStringView materialPath;
    const char* displayName;
};

constexpr BuiltinFilter kFilters[] = {
    {FilterType::BlackWhite, u"BlackWhite", QT_TRANSLATE_NOOP("QObject", "黑白")},
    {FilterType::Nostalgia, u"Nostalgia", QT_TRANSLATE_NOOP("QObject", "怀旧")},
    {FilterType::YellowTone, u"YellowTone", QT_TRANSLATE_NOOP("QObject", "暖色")},
    {FilterType::Filte1977, u"Filte1977", QT_TRANSLATE_NOOP("QObject", "1977")},
    {FilterType::Amaro, u"Amaro", QT_TRANSLATE_NOOP("QObject", "Amaro")},
    {FilterType::Brannan, u"Brannan", QT_TRANSLATE_NOOP("QObject", "布兰南")},
    {FilterType::FairyTale, u"FairyTale", QT_TRANSLATE_NOOP("QObject", "童话")},
    {FilterType::Hudson, u"Hudson", QT_TRANSLATE_NOOP("QObject", "哈德逊")},
    {FilterType::Nashville, u"Nashville", QT_TRANSLATE_NOOP("QObject", "纳什维尔")},
    {FilterType::Sierra, u"Sierra", QT_TRANSLATE_NOOP("QObject", "塞拉")},
    {FilterType::Vertigo, u"Vertigo", QT_TRANSLATE_NOOP("QObject", "眩晕")},
};

} // namespace

U7FilterLocal::U7FilterLocal(const U7Material* material) : U7FilterClip(material, kFullIntensity) {}

std::vector<std::pair<FilterType, QString>> U7FilterLocal::MaterialPaths()
{
    std::vector<std::pair<FilterType, QString>> paths;
    for (const BuiltinFilter& filter : kFilters)
        paths.emplace_back(filter.type, filter.materialPath.toString());
    return paths;
}

QString U7FilterLocal::GetFilterName(FilterType type)
{
    const auto* filter = std::ranges::find(kFilters, type, &BuiltinFilter::type);
    // None has no row, so it ends up here as an empty string. The table holds untranslated text
    // and tr() runs at each call, so the name follows the translator installed at that time.
    return filter == std::end(kFilters) ? QString() : QObject::tr(filter->displayName);
}

bool U7FilterLocal::Initialize(const U7PreviewSetting& setting)
{
    const QString path = GetFilepath();
    // The match is exact and case-sensitive: "Sierra" finds its row, "sierra" gives None. An
    // unknown path does not make initialising fail.
    const auto* filter = std::ranges::find(kFilters, QStringView(path), &BuiltinFilter::materialPath);
    m_filterType = filter == std::end(kFilters) ? FilterType::None : filter->type;
    return U7FilterClip::Initialize(setting);
}

void U7FilterLocal::serialize(QDataStream& out) const
{
    U7FilterClip::serialize(out);
    StreamWriter{out}(m_filterType, m_intensity);
}

void U7FilterLocal::deserialize(QDataStream& in)
{
    // Same order as serialize(): the base's data, the type, then the intensity.
    U7FilterClip::deserialize(in);
    StreamReader{in}(m_filterType, m_intensity);
}
