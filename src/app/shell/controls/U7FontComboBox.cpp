/*
 * Holds the current family in m_font and shows it on a button that opens a FontListPopup. A family
 * set by code and one picked from the list come in by separate methods, because the first is
 * signalled only when it differs and the second every time. An empty m_font means that there is no
 * single family.
 */
#include "shell/controls/U7FontComboBox.h"

#include "kit/Theme.h"
#include "shell/controls/FontListPopup.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QHBoxLayout>

U7FontComboBox::U7FontComboBox(QWidget* parent) : QWidget(parent), m_button(new U7FixedPushButton(this))
{
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumSize(80, 24);
    Theme::SetStyle(m_button, R"(
        QPushButton { background: @control; color: @mutedText; border: 1px solid @outline; border-radius: 4px;
                      padding: 0 6px 0 10px; text-align: left; font-size: 13px; outline: none;
                      image: url(@icons/ComboArrow.png); image-position: right center; }
        QPushButton:hover { background: @hover; border-color: @edge; }
        QPushButton:pressed { background: @panel; })");
    connect(m_button, &QPushButton::clicked, this, &U7FontComboBox::onButtonClicked);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    refreshFontList();
}

void U7FontComboBox::setCurrentFont(const QString& family)
{
    if (family == m_font)
        return;
    m_font = family;
    m_button->setText(family);
    Q_EMIT fontChanged(family);
}

void U7FontComboBox::onFontPicked(const QString& family)
{
    m_font = family;
    m_button->setText(family);
    Q_EMIT fontChanged(family);
}

void U7FontComboBox::setMixed()
{
    // With no family held, the next setCurrentFont with a real one counts as a change and is
    // signalled, even if it is the family from before.
    m_font.clear();
    m_button->setText(tr("多个值"));
}

void U7FontComboBox::refreshFontList()
{
    // Silences the fontChanged that setCurrentFont emits. With no local families value(0) is
    // empty, which equals m_font, and the button stays as it is.
    const QSignalBlocker quiet(this);
    if (m_font.isEmpty())
        setCurrentFont(FontListPopup::LocalFamilies().value(0));
}

void U7FontComboBox::hideEvent(QHideEvent* /*event*/)
{
    // Null until the first click. The list closes with the chooser, so it does not stay open over
    // another page.
    if (m_popup)
        m_popup->hide();
}

void U7FontComboBox::onButtonClicked()
{
    // Made and connected once, then reused; a second connection would signal each pick twice.
    if (!m_popup) {
        m_popup = new FontListPopup(this);
        connect(m_popup, &FontListPopup::fontPicked, this, &U7FontComboBox::onFontPicked);
    }
    if (m_popup->isVisible())
        m_popup->hide();
    else
        m_popup->Open(m_font);
}
