#pragma once

#include "ai/image/agent/SuiteGenerateSetting.h"

#include "ai/image/agent/ImageAgentTab.h"

#include <array>

struct ArticleImageInfo;
class ClickableWidget;
class DarkComboBox;
class ImageUploadArea;
class LoadingWidget;
class ProcessButtonWidget;
class QLabel;
class QPushButton;
class SuiteResultWidget;
class U7TextEdit;

/// The left column of the suite tab: the product photos, the platform, market and copy language, the product text
/// and the best-selling style, with the two cloud analyses that fill the last two, and the checks made before a
/// suite is asked for. Child of the tab; GUI thread. The analyses are answered by the cloud client's signals, which
/// name no request: the column listens only while its own analysis is out.
class SuiteSettingWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxImages = 5;
    static constexpr int kStyleCount = 4;

    explicit SuiteSettingWidget(QWidget* parent = nullptr);

    /// Trimmed, then without any "=" at its end.
    static QString RemoveLastEqual(const QString& text);

    int selectedStyle() const { return m_selected; }
    bool productAnalysisRunning() const { return m_productLoading != nullptr; }
    bool styleAnalysisRunning() const { return m_styleLoading != nullptr; }

Q_SIGNALS:
    void generatePictures(const SuiteGenerateSetting& setting);

public Q_SLOTS:
    void onImagesChanged(int count);
    void onAbstractImageInfo();
    void onImageInfoFinished(int code, const QString& msg, const ArticleImageInfo& info);
    void onAnalyzeStyle();
    void onAnalyzeStyleFinished(int code, const QString& msg, const QList<QString>& titles,
                                const QList<QString>& descriptions);
    void onGenerateClicked();

private:
    void SetupUI();
    /// Says so and answers false when no photo is there.
    bool CheckImages();
    void SelectStyle(int index);

    QLabel* m_count = nullptr;
    ImageUploadArea* m_upload = nullptr;
    DarkComboBox* m_platform = nullptr;
    DarkComboBox* m_market = nullptr;
    DarkComboBox* m_language = nullptr;
    U7TextEdit* m_product = nullptr;
    QPushButton* m_reanalyse = nullptr;
    QPushButton* m_analyse = nullptr;
    QLabel* m_styleHint = nullptr;
    QWidget* m_styleGrid = nullptr;
    std::array<ClickableWidget*, kStyleCount> m_cards{};
    std::array<QLabel*, kStyleCount> m_titles{};
    std::array<QLabel*, kStyleCount> m_descriptions{};
    /// Cards that read "生成失败": they can be picked but are no style.
    std::array<bool, kStyleCount> m_failedCards{};
    QWidget* m_styleArea = nullptr;
    ProcessButtonWidget* m_start = nullptr;
    int m_selected = -1;
    QString m_selectedSheet;
    QString m_normalSheet;
    /// The overlays of the analyses that are out; null while none is.
    LoadingWidget* m_productLoading = nullptr;
    LoadingWidget* m_styleLoading = nullptr;
    /// The product text before the analysis cleared it, put back when the analysis fails.
    QString m_productBefore;
};

/// The "商品套图" tab of the product-image agent: the settings, the plan and results column, and the history of
/// suites. GUI thread.
class ImageSuiteWidget : public ImageAgentTab {
    Q_OBJECT

public:
    explicit ImageSuiteWidget(QWidget* parent = nullptr);

    SuiteSettingWidget* settings() const { return m_settings; }
    SuiteResultWidget* results() const { return m_results; }

public Q_SLOTS:
    void onGeneratePictures(const SuiteGenerateSetting& setting);
    void openRecord();

private:
    void SetupUI();

    SuiteSettingWidget* m_settings = nullptr;
    SuiteResultWidget* m_results = nullptr;
};
