/*
 * Takes pasted text and lets the user start only while a link can be found in it; the button
 * follows getLinkUrl(), which searches the text anew at each change.
 */
#include "resources/dialogs/DownloadMessageBox.h"

#include "kit/Labels.h"
#include "kit/LineEdit.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

DownloadMessageBox::DownloadMessageBox(QWidget* parent) : MessageBoxBase(parent), m_input(new LineEdit(this))
{
    m_input->setClearButtonEnabled(true);
    m_input->setPlaceholderText(tr("支持抖音、快手、视频号、B站"));
    m_input->setFocus();
    viewLayout()->addWidget(new SubtitleLabel(tr("链接下载"), this));
    viewLayout()->addWidget(m_input);
    viewLayout()->addWidget(new StrongBodyLabel(tr("下载路径：") + Folder(), this));
    yesButton()->setText(tr("开始下载"));
    yesButton()->setEnabled(false);
    connect(m_input, &QLineEdit::textChanged, this, [this] { yesButton()->setEnabled(!getLinkUrl().isEmpty()); });
}

QString DownloadMessageBox::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QUrl DownloadMessageBox::getLinkUrl() const
{
    static const QRegularExpression link("https?://\\S+");
    return QUrl(link.match(m_input->text()).captured());
}
