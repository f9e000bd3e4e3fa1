/*
 * Stacks the banner, the small tiles, a heading and the large tiles in one column, and passes
 * their clicks on as the page's own signals. Subclasses append below through Column(). The heading
 * follows the large tiles: it is decided anew each time the page is shown.
 */
#include "home/FeaturePage.h"

#include "home/FeatureTiles.h"
#include "home/Tile.h"
#include "kit/Labels.h"

#include <QEvent>

FeaturePage::FeaturePage(bool recommends, QWidget* parent)
    : QWidget(parent),
      m_column(new QVBoxLayout(this)),
      m_heading(MakeLabel(tr("推荐功能"), this, "@text", 16)),
      m_recommendations(new RecommendFuncWidget(this))
{
    Tile* banner = MakeCreateBanner(this);
    auto* functions = new FunctionWidget2(this);
    m_heading->setObjectName("label_recommend");
    m_column->setContentsMargins(18, 4, 18, 10);
    m_column->setSpacing(12);
    m_column->addWidget(banner);
    m_column->addWidget(functions);
    m_column->addWidget(m_heading);
    m_column->addWidget(m_recommendations);
    m_recommendations->setVisible(recommends);

    connect(banner, &Tile::clicked, this, [this] { Q_EMIT createProjectClicked({}); });
    // The tiles' enum values arrive as plain ints, so the two signals stay separate: the same
    // number means different features in each.
    connect(functions, &FunctionWidget2::doFunction, this, &FeaturePage::doFunction);
    connect(m_recommendations, &RecommendFuncWidget::doFunction, this, &FeaturePage::doRecFunction);
}

void FeaturePage::showEvent(QShowEvent* event)
{
    // No heading over nothing.
    m_heading->setHidden(m_recommendations->isHidden() || m_recommendations->childrenRect().isEmpty());
    QWidget::showEvent(event);
}

void FeaturePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_heading->setText(tr("推荐功能"));
    QWidget::changeEvent(event);
}

PageVideoAgent::PageVideoAgent(QWidget* parent) : FeaturePage(true, parent)
{
    Recommendations()->HideFunc(RecommendFuncWidget::PictureAgent);
    Column()->addStretch();
}
