#pragma once

#include <QString>
#include <QStringList>

/// The product description that the prompt guide gathers.
struct ArticleInfo {
    QString productName;
    QString productCategory;
    QString sellingPoints; ///< Free text, points separated by commas.
    QString targetAudience;
    QString salesRegion;   ///< The text of the region chosen, such as "US (美国)".
    QString videoLanguage; ///< "en", "zh", "jp", "kor", "spa", "it", "fra" or "th".
    QString videoType;     ///< "UGC 种草", "产品口播" or "产品演示".
    int videoLength = 0;   ///< Seconds.
};

/// One storyboard concept of a product video, as the text service writes it. Each field is named after its JSON key.
struct OneDocPage {
    QString style;
    QString scene;
    QString subject; ///< Kept, but left out of the storyboard text.
    QString lighting;
    QString lens;
    QString voiceover_style;
    QStringList actions;
    QString voiceover;
    QString background_music;
};

/// The prompts that ask the text service for a concept, the reader of its reply and the storyboard text shown to the
/// user and sent as the video prompt. Free functions without state, callable from any thread.
namespace SceneDocDataUtil {

QString ComposePrompt(const ArticleInfo& info);
QString ComposeOptimizePrompt(const QString& description, int lengthSeconds);

/// Reads the span from the first "{" to the last "}". False, with the page unchanged, unless that is a JSON object
/// whose member "result" is an object: an error body is no concept.
bool ParseDocumentStr(const QString& text, OneDocPage& page);

QString DocumentToStr(const OneDocPage& page);

} // namespace SceneDocDataUtil
