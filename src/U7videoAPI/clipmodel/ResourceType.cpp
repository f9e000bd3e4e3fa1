/*
 * Names resource types and derives a media file's name and type from its path text alone, without
 * opening the file.
 */
#include "clipmodel/ResourceType.h"

#include <QFileInfo>
#include <QHash>

#include <array>

QString GetResourceTypeName(ResourceType type)
{
    static constexpr std::array kNames = {"None",   "Video",       "Audio",    "Decal",           "Text",
                                          "Filter", "Transition",  "Template", "Decoratedletter", "Cloudfont",
                                          "Effect", "TextTemplate"};
    // A negative number becomes a huge index here, so the one comparison below catches both ends.
    const auto index = static_cast<std::size_t>(type);
    return QString::fromLatin1(kNames[index < kNames.size() ? index : 0]);
}

QString GetMediaName(const QString& path)
{
    // With neither separator the index is -1, and adding 1 keeps the whole path.
    const qsizetype backslash = path.lastIndexOf(u'\\');
    return path.mid((backslash >= 0 ? backslash : path.lastIndexOf(u'/')) + 1);
}

ResourceType GetMediaType(const QString& path)
{
    using enum ResourceType;
    static const QHash<QString, ResourceType> kTypeOfSuffix = {
        {"mp4", Video}, {"avi", Video}, {"mkv", Video},  {"wmv", Video}, {"mov", Video},
        {"mp3", Audio}, {"wav", Audio}, {"flac", Audio}, {"ogg", Audio}, {"m4a", Audio},
        {"wma", Audio}, {"gif", Decal}, {"png", Decal},  {"jpg", Decal}, {"jpeg", Decal},
    };
    // The table's keys are lower case, so "A.MP4" is found as "mp4".
    return kTypeOfSuffix.value(QFileInfo(path).suffix().toLower(), None);
}
