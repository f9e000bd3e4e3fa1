#include "ai/fission/GenResultTabWidget.h"

#include "ai/fission/VideoResultWidget.h"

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
}

void GenResultTabWidget::StartGenerate(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                                       const QString& quality, const QString& ratio)
{
    m_results->startGenerateTask(data, model, quality, ratio);
}
