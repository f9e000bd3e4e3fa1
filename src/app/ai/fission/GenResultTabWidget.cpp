#include "ai/fission/GenResultTabWidget.h"

#include "ai/fission/FissionRecordPopup.h"
#include "ai/fission/VideoResultWidget.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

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

    m_recordPanel = new QWidget(this);
    m_recordPanel->setObjectName("mPanelRecord");
    m_recordPanel->setFixedWidth(130);
    auto* history = new QPushButton(tr("生成历史"), m_recordPanel);
    history->setObjectName("pushButton_record");
    history->setGeometry(10, 20, 108, 30);
    history->setMinimumHeight(30);
    history->setCursor(Qt::PointingHandCursor);
    history->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Record.png"));
    history->setIconSize({16, 16});
    Theme::SetStyle(history,
                    "QPushButton { background: @button; border: none; border-radius: 4px; "
                    "color: rgba(255, 255, 255, 0.6); font-size: 12px; text-align: left; padding-left: 4px; }");
    connect(history, &QPushButton::clicked, this, &GenResultTabWidget::openRecord);
    layout->addWidget(m_recordPanel);
}

void GenResultTabWidget::openRecord()
{
    if (m_popup)
        return;
    m_popup = new FissionRecordPopup(QStringLiteral("Default"), this);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    PlacePopup();
    m_popup->show();
    m_popup->raise();
}

void GenResultTabWidget::PlacePopup()
{
    if (!m_popup)
        return;
    const QRect panel = m_recordPanel->geometry();
    m_popup->setPopupGeometry(panel, panel.topLeft(), panel.height());
}

void GenResultTabWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePopup();
}

void GenResultTabWidget::StartGenerate(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                                       const QString& quality, const QString& ratio)
{
    m_results->startGenerateTask(data, model, quality, ratio);
}
