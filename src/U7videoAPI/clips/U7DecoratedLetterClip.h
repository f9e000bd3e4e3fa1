#pragma once

#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "media/U7Moive.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "text/TextBlock.h"

/// Art text in a ready-made style, which the material names. The clip lays the text out and measures the image that
/// it needs with its plates and effects; the compositor draws it from the getters below, so the clip has no picture.
class U7DecoratedLetterClip : public U7TrackClip, public U7ImageInterface {
public:
    explicit U7DecoratedLetterClip(const U7Material* material);
    ~U7DecoratedLetterClip() override;

    bool Initialize(const U7PreviewSetting& setting) override;
    void Unitialize() override { m_block = {}; }
    void SetPlayPos(const U7Time&) override {}
    /// Tells `SetFrameWork`'s function, so that a frame being gathered may ask for the letter's painting as its work.
    void Play(std::int64_t timeMs, PlayContent content) override;
    /// What a letter played for a frame tells whoever paints it, and what a letter that goes tells them, so that what
    /// they painted for it goes too: set once, from any thread.
    using FrameWork = void (*)(U7DecoratedLetterClip& clip, std::int64_t timeMs);
    using LetGoOfWork = void (*)(const QString& clipId);
    static void SetFrameWork(FrameWork work, LetGoOfWork letGo);

    U7Image GetKeyFrame(const U7Time&) override { return {}; }
    void Preview(const U7Time& time) override { Play(time.toNormalTime(), PlayContent::All); }
    U7Image GetPlayFrame() override { return {}; }
    U7Image GetFirstFrame() override { return {}; }
    bool IsGlRender() const override { return true; }
    /// The measured size, whatever the canvas.
    std::pair<int, int> GetImageSize(int canvasWidth, int canvasHeight) override;
    ImageParam GetDefaultParam(int canvasWidth, int canvasHeight) override;

    const QString& GetText() const { return m_text; }
    void SetText(const QString& text);
    const DecoratedLetterPluginDesc& GetDesc() const { return m_style; }
    void SetFontSize(int points);
    static int GetFontPixelSize(int points);

    /// @name What the compositor draws
    /// In pixels of the clip's image, y upward.
    /// @{
    /// Grows with every new layout, and is that of no other letter.
    std::int64_t GetSyncCount() const { return m_syncCount; }
    const TextBlock& GetTextBlock() const { return m_block; }
    const std::vector<LineLayout>& GetLineLayout() const { return m_block.Lines(); }
    const GlyphMap& GetCharacterMap() const { return m_block.Glyphs(); }
    int GetLineHeight() const { return m_block.Metrics().lineHeight; }
    int GetMargin() const { return m_block.Metrics().descender; }
    int GetCharacterWidth() const { return m_block.Metrics().characterWidth; }
    int GetUnderLinePos() const { return m_block.Metrics().underlinePosition; }
    int GetUnderLineThick() const { return m_block.Metrics().underlineThickness; }
    int GetCharDist() const { return m_style.charDistance; }
    int GetLineDist() const { return m_style.lineDistance; }
    int GetTextSizeX() const { return m_block.Size().width(); }
    /// Where the text block lies in the image.
    QPoint GetCenterOffset() const { return m_centerOffset; }
    const QImage& GetFontTextureImage() const { return m_fontTexture; }

    /// Null for a plate of plain colour.
    const QImage& GetBackgroundImage() const { return m_backgroundImage; }
    QSize GetBackgroundSize() const { return m_backgroundSize; }
    int GetBackgroundOffsetPixelX() const { return PlateOrigin(m_style.background, m_backgroundSize).x(); }
    int GetBackgroundOffsetPixelY() const { return PlateOrigin(m_style.background, m_backgroundSize).y(); }
    U7Moive* GetFrontgroundImage() { return &m_frontground; }
    QSize GetFrontgroundSize() const { return m_frontgroundSize; }
    int GetFrontgroundOffsetPixelX() const { return PlateOrigin(m_style.frontground, m_frontgroundSize).x(); }
    int GetFrontgroundOffsetPixelY() const { return PlateOrigin(m_style.frontground, m_frontgroundSize).y(); }
    /// @}

    using U7TrackClip::LoadScene;
    using U7TrackClip::SaveScene;
    void GetParameters(ParamMap& params, bool onlyIfChanged) const override;
    void SetParameters(const ParamMap& params) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;

protected:
    bool mediaPathIsResource() const override { return false; }

private:
    void SetContent(const QString& text, const QString& styleName);
    void LoadStyle();
    void TextLayout();
    void AdjustImageSize();
    QPoint PlateOrigin(const DecoratedLetterPlate& plate, QSize size) const;

    QString m_styleName;
    DecoratedLetterPluginDesc m_style;
    QString m_text;
    TextBlock m_block;

    QImage m_fontTexture;
    QImage m_backgroundImage;
    U7Moive m_frontground;
    QSize m_backgroundSize{0, 0};
    QSize m_frontgroundSize{0, 0};
    QPoint m_centerOffset;
    std::int64_t m_syncCount = 0;
};
