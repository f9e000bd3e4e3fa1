#include "kit/DownloadProgressDialog.h"

#include "foundation/U7FileUtility.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOption>

#include <algorithm>

namespace {

// The colours given for this dialog, which sits apart from the pages' look.
constexpr char kProgressStyle[] = R"(
    #downloadVideoProgressDialog {
        background: #161616; border: 1px solid #2E2E2E; border-radius: 14px; padding: 20px 24px;
    }
    #downloadVideoProgressDialog QLabel { color: #E9E9E9; font-size: 14px; background: transparent; }
    #downloadVideoProgressDialog QPushButton {
        background: #2E2E2E; color: #F0F0F0; border: none; border-radius: 8px; padding: 8px 20px;
        min-height: 34px; font-size: 14px;
    }
    #downloadVideoProgressDialog QPushButton:hover { background: #3D3D3D; }
    #downloadVideoProgressDialog QPushButton:pressed { background: #252525; }
    #downloadVideoProgressDialog QProgressBar {
        border: none; border-radius: 5px; background: #2A2A2A; text-align: center; color: #B0B0B0; font-size: 12px;
        min-height: 10px; max-height: 10px;
    }
    #downloadVideoProgressDialog QProgressBar::chunk { border-radius: 5px; background: #D89E48; }
)";

constexpr int kLeastWidth = 400;

} // namespace

DownloadProgressDialog::DownloadProgressDialog(QWidget* parent, std::function<void()> cancel, const QString& text)
    : QProgressDialog(text.isEmpty() ? QObject::tr("正在下载视频") : text, QObject::tr("取消"), 0, 100, parent,
                      Qt::Dialog | Qt::FramelessWindowHint),
      m_bar(new QProgressBar(this))
{
    setBar(m_bar);
    setObjectName("downloadVideoProgressDialog");
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(kProgressStyle);
    setMinimumWidth(kLeastWidth);
    setMinimumDuration(0);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 140));
    setGraphicsEffect(shadow);
    setValue(0);
    if (cancel)
        connect(this, &QProgressDialog::canceled, this, std::move(cancel));
    show();
}

void DownloadProgressDialog::ShowProgress(std::int64_t received, std::int64_t total, int percent)
{
    if (total <= 0) {
        m_bar->setRange(0, 0);
        setLabelText(QObject::tr("已下载 %1").arg(U7FileUtility::FormatByteSize(received)));
        return;
    }
    m_bar->setRange(0, 100);
    setLabelText(QObject::tr("已下载 %1 / %2（%3%）")
                     .arg(U7FileUtility::FormatByteSize(received), U7FileUtility::FormatByteSize(total))
                     .arg(percent));
    m_bar->setValue(std::clamp(percent, 0, 100));
    // What setValue would do at the end, none of which runs events: a whole download puts the dialog away.
    if (m_bar->value() == m_bar->maximum() && autoReset())
        reset();
}

void DownloadProgressDialog::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
