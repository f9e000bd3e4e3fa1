/*
 * Assembles the text page from its sections, gives them access to the bound clips, and saves a
 * single bound clip as a preset. The constructor adds the sections one after another; the plates
 * reach the shared column of effects through the page, so that column must exist before them.
 * Sections read clips through BoundText and BoundTexts and can write through ApplyParameters,
 * while OnBound adjusts what depends on which clips are bound.
 */
#include "properties/text/TextPropertySub.h"

#include "editing/U7Cutter.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/text/TextEffectSections.h"
#include "properties/text/TextFillSection.h"
#include "properties/text/TextOutlineSection.h"
#include "properties/text/TextPathSection.h"
#include "properties/text/TextPlacementSection.h"
#include "properties/text/TextPlateSection.h"
#include "properties/text/TextWordingSection.h"
#include "resources/TextStylePresetStore.h"
#include "shell/controls/U7FixedPushButton.h"
#include "text/U7TextTemplatePluginManager.h"

#include <QHBoxLayout>
#include <QTextEdit>

namespace {

constexpr const char* kPresetButtonStyle =
    "QPushButton { background-color:@accent; border-radius:4px; font-size:12px; color:@text; padding: 4px 14px; }"
    "QPushButton:hover { background-color:@presetHover; }"
    "QPushButton:disabled { background-color:@idleButton; color:@idleText; }";

} // namespace

U7TextClip* AsText(U7TrackClip* clip)
{
    // Gives null for a null clip as well as for other types, so callers need to test only the
    // result.
    return clip && clip->GetType() == ResourceType::Text ? dynamic_cast<U7TextClip*>(clip) : nullptr;
}

TextPropertySub::TextPropertySub(QWidget* parent) : ClipPage(PropertyPageId::Text_Text, parent)
{
    m_wording = std::make_unique<TextWordingSection>(*this);
    m_fill = std::make_unique<TextFillSection>(*this);
    m_placement = std::make_unique<TextPlacementSection>(*this);
    m_outline = std::make_unique<TextOutlineSection>(*this);
    auto* effects = Add(new QWidget);
    effects->setObjectName("effectSections");
    m_effects = new QVBoxLayout(effects);
    m_effects->setContentsMargins(0, 0, 0, 0);
    m_effects->setSpacing(12);
    // The page keeps no pointer to the plates: as its QObject children they are deleted with it.
    // Their constructor adds to m_effects, so the layout has to be made before this.
    new TextPlateSection(*this, TextPlateSection::Plate::Background);
    new TextPlateSection(*this, TextPlateSection::Plate::Foreground);
    new TextEffectSections(*this);
    m_path = std::make_unique<TextPathSection>(*this);
    AddPresetButtons();
}

// Defined here, where the section types are complete, as unique_ptr needs for deleting them.
// Members go before the QObject base deletes its children, so a section held both ways is deleted
// once.
TextPropertySub::~TextPropertySub() = default;

QTextEdit* TextPropertySub::textEdit() const
{
    return m_wording->Edit();
}

U7TextClip* TextPropertySub::BoundText() const
{
    // With several clips the last one stands for them; the result is null when none is bound or
    // the last is not text.
    return Clips().empty() ? nullptr : AsText(Clips().back());
}

std::vector<U7TextClip*> TextPropertySub::BoundTexts() const
{
    std::vector<U7TextClip*> texts;
    for (U7TrackClip* clip : Clips()) {
        if (U7TextClip* text = AsText(clip))
            texts.push_back(text);
    }
    return texts;
}

void TextPropertySub::OnBound()
{
    m_outline->OnBound();
    const bool single = IsSingle();
    m_savePreset->setEnabled(single);
    m_saveTemplatePreset->setEnabled(single);
    // Unlike the preset buttons, which need a single clip, the editor also stays when no clip is
    // bound.
    m_wording->Edit()->setVisible(Clips().size() <= 1);
}

void TextPropertySub::ApplyParameters(const ParamMap& parameters, bool record)
{
    if (Clips().empty())
        return;
    Apply([&](U7TrackClip&) { return ClipChange{.parameters = parameters}; }, record);
}

void TextPropertySub::AddPresetButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->setSpacing(8);
    layout->addStretch();
    const auto add = [&](const char* name, const QString& text, void (TextPropertySub::*clicked)()) {
        auto* button = new U7FixedPushButton(text, row);
        button->setObjectName(name);
        button->setMinimumHeight(28);
        button->setCursor(Qt::PointingHandCursor);
        Theme::SetStyle(button, kPresetButtonStyle);
        // Disabled until OnBound finds a single clip.
        button->setEnabled(false);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, clicked);
        return button;
    };
    m_saveTemplatePreset =
        add("saveTemplatePresetButton", tr("保存模板预设"), &TextPropertySub::SaveTemplatePresetClicked);
    m_savePreset = add("savePresetButton", tr("保存预设"), &TextPropertySub::SavePresetClicked);
    InsertExtraWidget(row);
}

void TextPropertySub::SavePresetClicked()
{
    if (!IsSingle())
        return;
    // A failed save ends in the warning; the timeline prompt is reached only after success.
    if (!TextStylePresetStore::Instance().SaveFromClip(BoundText()))
        return Prompts::Warning(this, tr("保存预设"), tr("预设保存失败。"));
    Q_EMIT U7Cutter::Instance().timelinePrompt(tr("已保存至'我的预设'"));
}

// Follows the same course as SavePresetClicked, but hands the clip to the template plugin manager.
void TextPropertySub::SaveTemplatePresetClicked()
{
    if (!IsSingle())
        return;
    if (!U7TextTemplatePluginManager::GetInstance()->SaveUserPreset(BoundText()))
        return Prompts::Warning(this, tr("保存模板预设"), tr("模板预设保存失败。"));
    Q_EMIT U7Cutter::Instance().timelinePrompt(tr("已保存至文本模板"));
}
