/*
 * Builds the frame that property pages fill. Controls go into a padded column inside a scroll
 * area, while extra widgets go into the outer layout beneath it, and each show event refreshes the
 * page before its use is reported.
 */
#include "properties/PropertyContentWidgetBase.h"

#include "foundation/UsageStatisticsUtil.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/U7ScrollArea.h"

#include <QVBoxLayout>

PropertyContentWidgetBase::PropertyContentWidgetBase(PropertyPageId id, QWidget* parent)
    : QWidget(parent), m_id(id), m_column(new QVBoxLayout)
{
    auto* content = new QWidget;
    content->setObjectName("content");
    auto* topAligned = new QVBoxLayout(content);
    topAligned->setContentsMargins(14, 12, 14, 12);
    topAligned->addLayout(m_column);
    // Takes up the spare height, so that a short column stays at the top and its controls are not
    // spread out.
    topAligned->addStretch();
    m_column->setSpacing(12);

    auto* scrollArea = new U7ScrollArea(this);
    scrollArea->setObjectName("scrollArea");
    Theme::SetStyle(scrollArea, "#scrollArea, #content { background: @panel; border: none; }");
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(content);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(1, 0, 1, Theme::kPanelRadius);
    main->addWidget(scrollArea, 1);
}

void PropertyContentWidgetBase::Append(QWidget* widget)
{
    m_column->addWidget(widget);
}

void PropertyContentWidgetBase::InsertExtraWidget(QWidget* widget)
{
    // `layout()` is the outer layout, so the widget does not scroll and ClearContent, which
    // empties only the column, leaves it in place.
    layout()->addWidget(widget);
}

void PropertyContentWidgetBase::ClearContent()
{
    U7UIUtility::ClearLayout(m_column);
}

void PropertyContentWidgetBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
    if (m_id != PropertyPageId::Unknown && m_id != PropertyPageId::Default_Project)
        UsageStatisticsUtil::GetInstance().submitUseData(std::string("PropertyPageId::") + PropertyPageName(m_id));
}
