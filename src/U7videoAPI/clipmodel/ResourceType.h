#pragma once

#include <QString>

#include <cstdint>

/// The kind of a material or clip. The numbers are stored in drafts.
enum class ResourceType : std::int32_t {
    None = 0,
    Video = 1,
    Audio = 2,
    Decal = 3, ///< Sticker or picture.
    Text = 4,
    Filter = 5,
    Transition = 6,
    Template = 7,
    Decoratedletter = 8,
    Cloudfont = 9,
    Effect = 10,
    TextTemplate = 11,
};

/// Where a material comes from. The numbers are stored in drafts.
enum class ResourceSubType : std::int32_t {
    Unspecified = 0, ///< Only in old drafts; loading decides from the path.
    Local = 1,       ///< A local file or a built-in resource.
    Network = 2,
    AiGenerated = 3,
    AiVoiceFromText = 4,
    AiMusic = 5,
    AiImage = 7,
    DigitalHuman = 8,
    AiVideo = 10,
    Enhanced = 11,
    LocalPlugin = 12,
    LutFilter = 13,
};

/// The enumerator's name; "None" for an unknown number.
QString GetResourceTypeName(ResourceType type);

/// The text after the last backslash or, without one, after the last slash.
QString GetMediaName(const QString& path);

/// Video, Audio, Decal or None, by the suffix alone.
ResourceType GetMediaType(const QString& path);
