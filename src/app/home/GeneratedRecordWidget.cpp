/*
 * Pairs each kind of media with a button and a stacked page, and a click on the button raises its
 * page. The pages hold only an empty flow layout. The first one added is the one shown at the
 * start.
 */
#include "home/GeneratedRecordWidget.h"

#include "kit/Buttons.h"
#include "kit/FlowLayout.h"

#include <QBoxLayout>
#include <QStackedWidget>

GeneratedRecordWidget::GeneratedRecordWidget(QWidget* parent) : QWidget(parent)
{
    auto* pages = new QStackedWidget(this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    for (const QString& kind : {tr("视频生成"), tr("图片生成"), tr("音乐生成")}) {
        auto* page = new QWidget;
        new FlowLayout(page);
        pages->addWidget(page);

        auto* button = new PrimaryPushButton(kind, this);
        button->setObjectName("genBtn");
        button->setMinimumSize(90, 28);
        button->setAutoDefault(false);
        // Captures the page itself, so no index has to match the button order.
        connect(button, &QPushButton::clicked, pages, [pages, page] { pages->setCurrentWidget(page); });
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(pages);
}
