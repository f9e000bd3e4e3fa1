/*
 * Lays the list of generations beside the history panel and hands calls on to them. A new
 * generation goes straight to `VideoResultWidget`, while opening and placing the history is left
 * to `HistoryPanel`.
 */
#include "ai/fission/GenResultTabWidget.h"

#include "ai/fission/FissionRecordPopup.h"
#include "ai/fission/VideoResultWidget.h"
#include "kit/U7UIUtility.h"

#include <QFrame>
#include <QHBoxLayout>

GenResultTabWidget::GenResultTabWidget(QWidget* parent) : QWidget(parent)
{
    SetupUI();
}

void GenResultTabWidget::SetupUI()
{
    setObjectName("GenResultTabWidget");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    m_results = new VideoResultWidget(this);
    layout->addWidget(m_results, 1);
    layout->addWidget(U7UIUtility::CreateVerticleLine(this));

    // The panel makes its popup through this function, which fixes the type that `recordPopup`
    // casts to. Another popup type here would break that cast.
    m_history = new HistoryPanel(
        this, [](QWidget* page) -> HistoryPopup* { return new FissionRecordPopup(QStringLiteral("Default"), page); });
    layout->addWidget(m_history);
}

FissionRecordPopup* GenResultTabWidget::recordPopup() const
{
    return static_cast<FissionRecordPopup*>(m_history->popup());
}

void GenResultTabWidget::openRecord()
{
    m_history->openRecord();
}

void GenResultTabWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The popup lies over the page outside the layout, so a resize does not move it by itself.
    m_history->placePopup();
}

void GenResultTabWidget::StartGenerate(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                                       const QString& quality, const QString& ratio)
{
    m_results->startGenerateTask(data, model, quality, ratio);
}
