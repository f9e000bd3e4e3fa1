/*
 * Lays out a generator tab as settings, results and a record panel side by side, parted by lines,
 * and supplies the scrolling settings column and section headings that go into it. The tab's
 * constructor adds nothing; `LayOut` fills the tab and creates the record panel.
 */
#include "ai/image/agent/ImageAgentTab.h"

#include "ai/image/agent/RecordPopup2.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/U7ScrollArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSettingsWidth = 400;

} // namespace

ImageAgentTab::ImageAgentTab(QWidget* parent) : QWidget(parent) {}

// Call it once, before the tab is first resized: `resizeEvent` uses `m_records` unchecked. Both
// widgets become children of the tab through the layout.
void ImageAgentTab::LayOut(QWidget* settings, QWidget* results, const QString& recordType)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    settings->setFixedWidth(kSettingsWidth);
    row->addWidget(settings);
    row->addWidget(U7UIUtility::CreateVerticleLine(this));
    // The only part with a stretch factor, so it takes the width that is left.
    row->addWidget(results, 1);
    row->addWidget(U7UIUtility::CreateVerticleLine(this));
    m_records = new RecordPanel(recordType, this);
    row->addWidget(m_records);
}

void ImageAgentTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The popup does not follow the layout by itself, so it is placed again at each resize.
    m_records->placePopup();
}

SettingsColumn MakeSettingsColumn(QWidget* owner)
{
    SettingsColumn parts;
    // Installs itself on `owner`, which must not have a layout yet.
    parts.layout = new QVBoxLayout(owner);
    parts.layout->setContentsMargins(0, 0, 0, 0);
    parts.layout->setSpacing(0);
    parts.scroll = new U7ScrollArea(owner);
    parts.scroll->setObjectName("imageGeneratorScrollArea");
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    // By name: a bare rule would reach every control inside.
    Theme::SetStyle(parts.scroll, "#imageGeneratorScrollArea { background: transparent; border: none; }");
    parts.content = new QWidget(parts.scroll);
    parts.column = new QVBoxLayout(parts.content);
    parts.column->setContentsMargins(10, 10, 10, 10);
    parts.column->setSpacing(16);
    parts.scroll->setWidget(parts.content);
    parts.layout->addWidget(parts.scroll, 1);
    return parts;
}

QLabel* SectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    Theme::SetStyle(label, "color: @text; font-size: 14px; font-weight: bold;");
    return label;
}
