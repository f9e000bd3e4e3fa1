#pragma once

#include "properties/ClipPage.h"
#include "text/TextTemplateParts.h"

/// The hosts of video-template and text-template clips and their pages, entered into the panel's factories.
void RegisterTemplatePages();

/// The words of a template: one edit per text clip inside a video template, or per slot of a text template; for a
/// text template also each slot's arrangement, the timing of its text animations and its images, written as the
/// template's layout, which is refused when the texts would no longer hang together. One clip; GUI thread.
class TemplateTextPage : public ClipPage {
    Q_OBJECT

public:
    explicit TemplateTextPage(QWidget* parent = nullptr);

private:
    void OnBound() override;
    void AddTextEdit(int index, const QString& caption);
    void AddSlotLayout(int index);
    /// The enter, exit and loop animations of a slot's text.
    void AddAnimationChoices(int index);
    /// A choice of one text field of a slot's record: shown texts and the values stored.
    void AddSegmentChoice(const QString& name, const QString& caption,
                          const std::vector<std::pair<QString, QString>>& items, std::size_t slot,
                          QString TextTemplate::SegmentEdit::*field);
};

/// The two volumes of a video template: its videos' own sound and its music.
class TemplateAudioPage : public ClipPage {
    Q_OBJECT

public:
    explicit TemplateAudioPage(QWidget* parent = nullptr);
};
