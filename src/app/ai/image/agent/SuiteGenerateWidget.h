#pragma once

#include "ai/image/agent/SuiteGenerateSetting.h"

#include <QWidget>

#include <array>
#include <utility>

class DarkComboBox;
class LoadingWidget;
class ProcessButtonWidget;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QVariant;

/// Reads the text service's plan of a suite: the JSON object between the first "{" and the last "}" of the reply,
/// whose "result" holds either "images" (objects with "title" and "description") or the two arrays "图片标题" and
/// "图片描述". Appends to both lists and pads them to seven entries; an unreadable plan gives seven empty titles.
bool ParseDocumentStr(const QString& text, QList<QString>& titles, QList<QString>& descriptions);

/// The plan card at the top of the suite results: what was asked for, the seven pictures that the text service
/// planned, each to be ticked, the picture ratio, and the button that hands the ticked pictures on. Made once, on
/// the first suite, and reused. GUI thread; the plan is written by a background task.
class SuiteGenerateWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPictureCount = 7;

    explicit SuiteGenerateWidget(QWidget* parent = nullptr);

    /// Shows the setting and builds the prompt of its plan.
    void SetGenerateInfo(const SuiteGenerateSetting& setting);
    /// Asks for the plan. While one is being written, the answer to it is dropped and the plan of the newest
    /// setting is asked for instead.
    void StartGenerate();

    const SuiteGenerateSetting& setting() const { return m_setting; }
    const QString& planPrompt() const { return m_prompt; }
    bool isWriting() const { return m_loading != nullptr; }

Q_SIGNALS:
    void generateImages(const SuiteGenerateSetting& setting, const QList<QString>& titles,
                        const QList<QString>& descriptions, const std::pair<int, int>& size);
    void hideUI();

public Q_SLOTS:
    void onGenerateImages();
    void onPromptOptimizeFinished(int code, const QString& text, const QVariant& data);

private:
    struct PictureCard {
        QLabel* title = nullptr;
        QCheckBox* check = nullptr;
        QLabel* description = nullptr;
    };

    void SetupUI();

    SuiteGenerateSetting m_setting;
    QString m_prompt;
    QLabel* m_header = nullptr;
    QLabel* m_platformTag = nullptr;
    QLabel* m_marketTag = nullptr;
    QLabel* m_languageTag = nullptr;
    QLabel* m_styleTag = nullptr;
    QHBoxLayout* m_thumbnails = nullptr;
    QWidget* m_loadingArea = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_content = nullptr;
    DarkComboBox* m_ratio = nullptr;
    ProcessButtonWidget* m_start = nullptr;
    std::array<PictureCard, kPictureCount> m_cards;
    /// Null while no plan is being written.
    LoadingWidget* m_loading = nullptr;
    /// A newer setting came while a plan was being written.
    bool m_askAgain = false;
};
