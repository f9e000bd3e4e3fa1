#pragma once

#include "plugins/kit/PluginRegistry.h"
#include "plugins/kit/PluginSingleton.h"

#include <QColor>

#include <vector>

/// A style is bubble text when its name starts with "D" or "K".
enum class DecoratedLetterType { Decorated = 0, Bubble = 1 };

struct Outline {
    QColor color;
    int width = 0;
};

/// The plate behind or in front of a style's text. The foreground has no colour and no radius.
struct DecoratedLetterPlate {
    bool enabled = false;
    QColor color;
    QString texture;
    QString video;
    bool videoLumaAlpha = false; ///< the video's brightness is its opacity
    int videoPlayMode = 0;       ///< a TextBackgroundVideoPlayMode
    int source = -1;             ///< a TextBackgroundSource; -1: choose from what is given
    int alpha = 0;               ///< percent
    int radius = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    int tileType = 0; ///< a TextureTileType
};

/// A ready-made look for art text. Numbers are stored unchecked, an invalid colour means "not given", and a relative
/// path is relative to the registry's root folder. A record without a name stands for no style.
struct DecoratedLetterPluginDesc : PluginDesc {
    QString font;     ///< empty: keep the current font
    int fontSize = 0; ///< 0 or less: keep the current size
    QColor color;
    QString fontTexture;
    int fontTextureTile = 0; ///< a TextureTileType
    bool bold = false;
    bool underline = false;
    bool italic = false;
    int charDistance = 0;
    int lineDistance = 0;
    int textDirection = 0; ///< 0 horizontal, 1 vertical
    int textAlign = 0;     ///< 0 start, 1 centre, 2 end

    bool enableOutline = false;
    std::vector<Outline> outlines;

    bool enableShadow = false;
    QColor shadowColor;
    int shadowAlpha = 0; ///< percent
    int shadowBlur = 0;
    int shadowDis = 0;
    int shadowRotation = 0; ///< degrees

    bool enableBloom = false;
    QColor bloomColor;
    int bloomBlur = 0;
    int bloomRayStyle = 0; ///< 0 contour glow, 1 rays
    int bloomRange = -1;   ///< negative: `bloomBlur`
    int bloomAngleH = 0;
    int bloomAngleV = 0;

    DecoratedLetterPlate background;
    DecoratedLetterPlate frontground;
};

/// The registry of decorated-letter styles: one JSON file each, directly in "decorated_letter_plugins".
class U7DecoratedLetterPluginManager final : public PluginRegistry<DecoratedLetterPluginDesc>,
                                             public PluginSingleton<U7DecoratedLetterPluginManager> {
public:
    explicit U7DecoratedLetterPluginManager(const QString& programDir);

    bool HasDecoratedLetter() const { return !IsEmpty(); }
    QStringList GetPluginList(DecoratedLetterType type) const;
    /// The blank record for an unknown name.
    DecoratedLetterPluginDesc GetPluginDesc(const QString& name) const;
    /// The path of the style's thumbnail; empty when there is none.
    QString GetPluginImage(const QString& name) const;
    /// Reads one style file; the blank record when it is unreadable.
    static DecoratedLetterPluginDesc LoadJson(const QString& path);

private:
    void Scan(PluginTable<DecoratedLetterPluginDesc>& table) const override;
};
