#pragma once

#include "ai/fission/FissionRecords.h"

#include <QWidget>

#include <array>
#include <utility>

class DocGenerateTabWidget;
class GenResultTabWidget;
class MaterialTabWidget;
class ParseDocTabWidget;
class QLabel;
class QPushButton;
class QStackedWidget;

/// The product-video wizard: a bar of three steps and the record button above the stack of its tabs. It switches
/// between the tabs, enables each step once the user reaches it, and hands the job from one tab to the next by value;
/// the tabs do the work and keep their own state. The start window makes one and keeps it. GUI thread.
class VideoFissionWidget : public QWidget {
    Q_OBJECT

public:
    enum Step { Material = 0, ParseDoc = 1, Storyboard = 2 };
    static constexpr int kSteps = 3;

    explicit VideoFissionWidget(QWidget* parent = nullptr);

    /// Restyles step `index` (0 to 2); other values do nothing. A step styled active leaves the record button inactive.
    void updateStepStyle(int index, bool active);

    MaterialTabWidget* materialTab() const { return m_materialTab; }
    ParseDocTabWidget* parseDocTab() const { return m_parseDocTab; }
    DocGenerateTabWidget* docGenerateTab() const { return m_docGenerateTab; }
    GenResultTabWidget* genResultTab() const { return m_genResultTab; }
    bool isStepEnabled(int index) const { return index >= 0 && index < kSteps && m_stepEnabled[index]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void OnStartAnalyzeClicked(const QString& videoPath, const std::pair<quint64, quint64>& rangeMs,
                               const FissionGoodsInfo& goods);
    void OnDocumentSelected(const VideoFissionGenerationData& data);
    void OnGenerateVideo(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                         const QString& quality, const QString& ratio);

private:
    void SetupUI();
    void SetupStepButtons(QWidget* parent, QLayout* bar);
    void ShowStep(int index);
    /// The results tab, with every step styled inactive and the record button active.
    void ShowResults();
    void StyleRecordButton(bool active);

    QWidget* m_central = nullptr;
    QStackedWidget* m_stack = nullptr;
    MaterialTabWidget* m_materialTab = nullptr;
    ParseDocTabWidget* m_parseDocTab = nullptr;
    DocGenerateTabWidget* m_docGenerateTab = nullptr;
    GenResultTabWidget* m_genResultTab = nullptr;
    std::array<QPushButton*, kSteps> m_stepButtons{};
    std::array<QLabel*, kSteps> m_stepNumbers{};
    std::array<QLabel*, kSteps> m_stepTexts{};
    std::array<QWidget*, kSteps> m_stepTabs{};
    QPushButton* m_resultButton = nullptr;
    std::array<bool, kSteps> m_stepEnabled{true, false, false};
};

/// Lets the start window make the wizard as its fission page.
void RegisterVideoFissionPage();
