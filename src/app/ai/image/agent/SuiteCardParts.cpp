/*
 * Builds the parts that the plan card and the generated suites have in common: the head, its tags,
 * the shortened product text and the row of product photos. The functions keep no state. The
 * head's title comes back empty and its dustbin unconnected, so the card that asked for them sets
 * the text and decides what the button does.
 */
#include "ai/image/agent/SuiteCardParts.h"

#include "ai/image/agent/TemplateArticle.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/ImageWidget.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kHeaderLength = 10;
constexpr QSize kThumbnailSize{80, 140};

} // namespace

SuiteCardHead AddSuiteCardHead(QBoxLayout* cardLayout, QWidget* card, const QList<QLabel*>& tags,
                               const QString& titleName, const QString& dustbinName)
{
    SuiteCardHead head;
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* headRow = new QHBoxLayout;
    headRow->setSpacing(12);
    head.title = new QLabel(card);
    head.title->setObjectName(titleName);
    Theme::SetStyle(head.title, "color: @text; font-size: 16px; font-weight: bold; border: none;");
    headRow->addWidget(head.title);
    // Written once, when the head is built. The label is not handed back, so a card that is reused
    // keeps the time of its making.
    auto* time = new QLabel(QDateTime::currentDateTime().toString("yyyy/MM/dd hh:mm"), card);
    Theme::SetStyle(time, "color: @idleText; font-size: 12px; border: none;");
    headRow->addWidget(time);
    headRow->addStretch();
    head.dustbin = new QPushButton(card);
    head.dustbin->setObjectName(dustbinName);
    head.dustbin->setFixedSize(32, 32);
    head.dustbin->setFlat(true);
    head.dustbin->setIcon(QIcon(":/icon/resources/icon/Dustbin.png"));
    Theme::SetStyle(head.dustbin, "QPushButton { background: transparent; border: none; } QPushButton:hover { "
                                  "background: @control; }");
    headRow->addWidget(head.dustbin);
    header->addLayout(headRow);
    // The tags wrap, so that a narrow column or longer words cut none of them off.
    auto* tagBox = new QWidget(card);
    tagBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Theme::SetStyle(tagBox, "background: transparent;");
    auto* tagRow = new FlowLayout(tagBox, false, true);
    tagRow->setContentsMargins(0, 0, 0, 0);
    tagRow->setHorizontalSpacing(8);
    tagRow->setVerticalSpacing(8);
    // The tags stand in the order of the list; callers keep their own pointers to change the texts
    // later.
    for (QLabel* tag : tags)
        tagRow->addWidget(tag);
    header->addWidget(tagBox);
    cardLayout->addLayout(header);
    return head;
}

QLabel* SuiteTag(const QString& text, QWidget* parent)
{
    auto* tag = new QLabel(text, parent);
    Theme::SetStyle(tag, "background: @control; border: 1px solid @outline; border-radius: 12px; padding: 4px 12px; "
                         "color: @text; font-size: 12px;");
    return tag;
}

QString ShortProductText(const QString& text)
{
    // Ten characters stay as they are; eleven become the first ten and three dots. The length
    // counts UTF-16 units.
    return text.size() > kHeaderLength ? text.left(kHeaderLength) + "..." : text;
}

void ShowSuitePhotos(QHBoxLayout* row, const QList<QString>& photos, QWidget* parent)
{
    // Emptied first, since a reused card calls this for each new setting and the photos would
    // otherwise pile up.
    U7UIUtility::ClearLayout(row);
    for (const QString& photo : photos) {
        auto* thumbnail = new ImageWidget(parent);
        thumbnail->setFixedSize(kThumbnailSize);
        thumbnail->SetBorder(1, Theme::kOutline.name());
        thumbnail->SetBorderRadius(8);
        thumbnail->SetImage(ReadThumbnail(photo, kThumbnailSize));
        row->addWidget(thumbnail);
    }
    // Comes after the thumbnails and so keeps them together at the left.
    row->addStretch();
}
