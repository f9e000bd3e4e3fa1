#pragma once

#include "resources/ai/GenerationResultWidget.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "resources/ai/translation/TranslationWizard.h"

#include <QRect>

class ImageComboBox;
class QLabel;
class QPushButton;

/// The second step of the subtitle translation wizard: the chosen video and languages, the decorated-letter style of
/// the new subtitles, and the region of the picture that holds the subtitles already burnt in. GUI thread.
class SubtitleTransSubGenSubtitlePage : public QWidget {
    Q_OBJECT

public:
    explicit SubtitleTransSubGenSubtitlePage(QWidget* parent = nullptr);
    ~SubtitleTransSubGenSubtitlePage() override;

    /// The same video again keeps its region.
    void SetVideoFile(const QString& path);
    void SetTranslateLang(const QString& sourceName, const QString& targetName);
    /// In the pixels of the video's picture; empty while none is drawn.
    QRect Region() const { return m_region; }
    QString Style() const;
    void initializeComboBoxItems();
    void retranslateUi();

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onSelectRect();

private:
    void ShowRegionState();

    QString m_video;
    QRect m_region;
    bool m_stylesFilled = false;
    TranslationVideoHead m_head;
    QLabel* m_styleLabel;
    ImageComboBox* m_styles;
    QLabel* m_regionLabel;
    QPushButton* m_selectRect;
};

/// The subtitle translation wizard: the video and the languages, then the style and the region. It collects what such
/// a job needs and starts none. GUI thread.
class PageSubtitleTransSubWidget : public TranslationWizardBase {
    Q_OBJECT

public:
    explicit PageSubtitleTransSubWidget(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;
    void retranslateUi() override;

private Q_SLOTS:
    void onProcess();
    void onSecondProcess();

private:
    SubtitleTransSubGenSubtitlePage* m_generate = nullptr;
};

/// The results tab of the subtitle translation page, which no job fills yet.
class SubtitleTransResultWidget : public GenerationResultWidget {
    Q_OBJECT

public:
    explicit SubtitleTransResultWidget(QWidget* parent = nullptr);

protected:
    /// The service keeps no history of subtitle translations (the constructor says so).
    bool LoadHistoryPage() override { return false; }
    /// No job of this page is ever pending, so there is nothing to ask about.
    void onUpdate(const QList<QString>& ids) override { Q_UNUSED(ids) }
};

/// The subtitle translation page of the AI category: the wizard and its results tab.
class PageSubtitleTranslateWidget : public PageAIWidgetBase {
    Q_OBJECT

public:
    explicit PageSubtitleTranslateWidget(QWidget* parent = nullptr);

protected:
    void retranslateSubPageTitles() override;
};
