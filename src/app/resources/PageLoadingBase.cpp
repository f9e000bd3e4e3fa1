#include "resources/PageLoadingBase.h"

#include "kit/Spinner.h"
#include "resources/ItemGrid.h"

#include <QBoxLayout>

PageLoadingBase::PageLoadingBase(QWidget* parent) : PropertyContentWidgetBase(parent), m_spinner(new Spinner(this))
{
    SetupUI(PageLoadingBase::SetupContentUI());
    m_spinner->raise();
}

QWidget* PageLoadingBase::SetupContentUI()
{
    auto* content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 7, 0, 0);
    m_layout->setSpacing(0);
    m_grid = new ItemGrid(content);
    m_layout->addWidget(m_grid, 1);
    return content;
}

void PageLoadingBase::SetHeader(QWidget* header)
{
    m_layout->insertWidget(0, header);
}

void PageLoadingBase::Reload()
{
    m_stale = true;
    LoadIfNeeded();
}

void PageLoadingBase::LoadIfNeeded()
{
    if (!m_stale || !isVisible() || m_loader.joinable())
        return;
    m_stale = false;
    m_spinner->show();
    PrepareLoad();
    m_loader = std::jthread([this] {
        LoadContent();
        const auto finish = [this] {
            WaitForLoader();
            onContentLoaded();
            LoadIfNeeded();
        };
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
    });
}

void PageLoadingBase::WaitForLoader()
{
    if (m_loader.joinable())
        m_loader.join();
}

void PageLoadingBase::onContentLoaded()
{
    m_spinner->hide();
}

void PageLoadingBase::showEvent(QShowEvent* event)
{
    PropertyContentWidgetBase::showEvent(event);
    LoadIfNeeded();
}

void PageLoadingBase::resizeEvent(QResizeEvent* event)
{
    PropertyContentWidgetBase::resizeEvent(event);
    m_spinner->move(rect().center() - m_spinner->rect().center());
}
