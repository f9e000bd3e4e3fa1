#include "resources/dialogs/MaterialSearchDialog.h"

#include "kit/Buttons.h"
#include "resources/MaterialSearchResultWidget.h"

#include <QBoxLayout>
#include <QPropertyAnimation>

namespace {

constexpr int kFadeMs = 150;
/// From the corner of the parent to that of the plate.
constexpr QPoint kOffset(10, 48);

} // namespace

QPointer<MaterialSearchDialog> MaterialSearchDialog::m_instance;

MaterialSearchDialog::MaterialSearchDialog(QWidget* parent)
    : DialogBase(parent),
      m_results(new MaterialSearchResultWidget(this)),
      m_fade(new QPropertyAnimation(this, "windowOpacity", this))
{
    // The user goes on typing in the editor's search field.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(468);
    m_results->setFixedHeight(300);
    auto* hideButton = new PushButton(tr("隐藏搜索结果"), this);
    hideButton->setObjectName("closeButton");
    hideButton->setFixedHeight(32);
    connect(hideButton, &QPushButton::clicked, this, &MaterialSearchDialog::playCloseAnimation);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(hideButton);
    layout->addWidget(m_results);

    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (IsClosing())
            hide();
    });
}

void MaterialSearchDialog::showDialog(QWidget* parent, const QString& title, const QString& query)
{
    if (!m_instance)
        m_instance = new MaterialSearchDialog(parent);
    m_instance->setWindowTitle(title);
    m_instance->m_results->updateQueryContent(query);
    if (!m_instance->isVisible() || m_instance->IsClosing())
        m_instance->playShowAnimation();
}

void MaterialSearchDialog::hideDialog()
{
    if (m_instance)
        m_instance->playCloseAnimation();
}

bool MaterialSearchDialog::IsClosing() const
{
    return m_fade->endValue().toDouble() == 0.0;
}

void MaterialSearchDialog::playShowAnimation()
{
    if (parentWidget())
        move(parentWidget()->geometry().topLeft() + kOffset);
    setWindowOpacity(0.0);
    show();
    raise();
    FadeTo(1.0);
}

void MaterialSearchDialog::playCloseAnimation()
{
    FadeTo(0.0);
}

void MaterialSearchDialog::FadeTo(double opacity)
{
    m_fade->stop();
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}
