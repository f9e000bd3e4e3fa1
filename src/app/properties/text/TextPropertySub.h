#pragma once

#include "properties/ClipPage.h"
#include "properties/PropertyMixedUi.h"
#include "text/U7TextClip.h"

#include <memory>

class QPushButton;
class QTextEdit;
class QVBoxLayout;
class TextFillSection;
class TextOutlineSection;
class TextPathSection;
class TextPlacementSection;
class TextWordingSection;

/// The page that styles text clips: the words and their font, the fill, the placement, the outline, the effects, the
/// text along a path, and the saving of the style. Each part is a section object of its own that adds its controls
/// to the page and edits all bound clips, one undo step per action. The page lives in the text host, on the GUI
/// thread, and drops every clip when it is unbound.
class TextPropertySub : public ClipPage {
    Q_OBJECT

public:
    explicit TextPropertySub(QWidget* parent = nullptr);
    ~TextPropertySub() override;

    /// The edit of the words, which the read-aloud page reads.
    QTextEdit* textEdit() const;
    /// The foldable sections of the plates, the shadow, the extrusion and the bloom go here, in that order: below the
    /// outline and above the text along a path.
    QVBoxLayout* EffectSections() const { return m_effects; }
    /// The last bound clip, when it is a text; null otherwise.
    U7TextClip* BoundText() const;
    /// Every bound clip that is a text.
    std::vector<U7TextClip*> BoundTexts() const;
    /// One text clip is bound.
    bool IsSingle() const { return Clips().size() == 1 && BoundText(); }

protected:
    void OnBound() override;

private:
    friend class TextFillSection;
    friend class TextOutlineSection;
    friend class TextPathSection;
    friend class TextPlacementSection;
    friend class TextWordingSection;
    friend class TextPlateSection;
    friend class TextEffectSections;

    /// Sets `key` of every bound clip, as one undo step.
    void ApplyParameters(const ParamMap& parameters, bool record = true);
    void ApplyParameter(const std::string& key, const std::string& value) { ApplyParameters({{key, value}}); }
    /// The value that the bound texts share; empty when they differ, or none is bound.
    template <class T>
    std::optional<T> Common(const std::function<T(const U7TextClip&)>& read) const;

    void AddPresetButtons();
    void SavePresetClicked();
    void SaveTemplatePresetClicked();

    std::unique_ptr<TextWordingSection> m_wording;
    std::unique_ptr<TextFillSection> m_fill;
    std::unique_ptr<TextPlacementSection> m_placement;
    std::unique_ptr<TextOutlineSection> m_outline;
    QVBoxLayout* m_effects = nullptr;
    std::unique_ptr<TextPathSection> m_path;
    QPushButton* m_savePreset = nullptr;
    QPushButton* m_saveTemplatePreset = nullptr;
};

/// The clip as a text; null for another kind.
U7TextClip* AsText(U7TrackClip* clip);

template <class T>
std::optional<T> TextPropertySub::Common(const std::function<T(const U7TextClip&)>& read) const
{
    std::vector<U7TrackClip*> texts;
    for (U7TextClip* text : BoundTexts())
        texts.push_back(text);
    return PropertyMixedUi::CommonValue<T>(texts,
                                           [&](U7TrackClip* clip) { return read(*static_cast<U7TextClip*>(clip)); });
}
