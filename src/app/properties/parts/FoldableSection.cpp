/*
 * Builds a header with an optional switch, keyframe buttons and a fold button over a body that
 * starts hidden. At the first opening SetOpen has the page make the rows; at each opening it shows
 * the body and then calls the page's Show for this section.
 */
#include "properties/parts/FoldableSection.h"

#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/ClipPage.h"
#include "properties/parts/Switch.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kFoldIcon{16, 16};

QString FoldIcon(bool open)
{
    return Theme::Icon(open ? "UpExpand.png" : "DownExpand.png");
}

} // namespace

// The spec is copied, but its strings and spans still point into the caller's table, which must
// outlive the section: the rows are read from it at the first opening.
FoldableSection::FoldableSection(const SectionSpec& spec, ClipPage* page, QWidget* parent)
    : QWidget(parent), m_page(page), m_spec(spec), m_body(new QWidget(this)), m_bodyLayout(new QVBoxLayout(m_body))
{
    setObjectName(spec.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new CaptionRow(Tr(spec.caption), this);
    header->setObjectName("header");
    column->addWidget(header);
    if (spec.enableKey) {
        m_switch = new ::Switch(header);
        m_switch->setObjectName(QString(spec.name) + "Switch");
    } else {
        header->Row()->addStretch();
    }
    if (!spec.headerKeys.empty()) {
        std::vector<int> ids(spec.headerKeys.begin(), spec.headerKeys.end());
        page->AddKeyButtons(header, ClipPage::Keys(std::move(ids)));
    }
    m_fold = MakeIconButton(FoldIcon(false), kFoldIcon, header);
    m_fold->setObjectName(QString(spec.name) + "Fold");
    header->Row()->addWidget(m_fold);
    m_fold->setVisible(!spec.rowsFollowSwitch);
    connect(m_fold, &QPushButton::pressed, this, [this] { SetOpen(!IsOpen()); });

    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);
    m_body->hide();
    column->addWidget(m_body);
}

void FoldableSection::SetOpen(bool open)
{
    if (open && !m_built)
        Build();
    m_body->setVisible(open);
    m_fold->setIcon(QIcon(FoldIcon(open)));
    // Comes after the body is shown, so that IsOpen already answers true while the page works.
    if (open)
        m_page->Show(false, this);
}

void FoldableSection::Build()
{
    // Set before the page builds, so that a SetOpen call from within does not build a second time.
    m_built = true;
    m_page->BuildSection(this, m_spec);
}
