/*
 * Centres a spinner and a caption on an overlay that is in no layout, so it gets its size and
 * stacking only from the widget's resize and show events.
 */
#include "shell/controls/LoadingWidget.h"

#include "kit/Labels.h"
#include "kit/Spinner.h"
#include "kit/Theme.h"

#include <QHBoxLayout>

LoadingWidget::LoadingWidget(const QString& text, QWidget* parent) : QWidget(parent), m_overlay(new QWidget(this))
{
    Theme::SetStyle(m_overlay, "background: transparent; border: none;");
    auto* row = new QHBoxLayout(m_overlay);
    row->setSpacing(8);
    row->addStretch();
    row->addWidget(new Spinner(m_overlay));
    row->addWidget(MakeLabel(text.isEmpty() ? tr("资源加载中") : text, m_overlay, "@softText", 14));
    row->addStretch();
}
