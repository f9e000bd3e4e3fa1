#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

/// The head that the suite's plan card and each generated suite share: the product text, shortened, when the card
/// was made and a dustbin button on one row, the card's tags under it. Added to the card's layout.
struct SuiteCardHead {
    QLabel* title = nullptr;
    QPushButton* dustbin = nullptr;
};

SuiteCardHead AddSuiteCardHead(QBoxLayout* cardLayout, QWidget* card, const QList<QLabel*>& tags,
                               const QString& titleName, const QString& dustbinName);

/// A tag of a suite card's head.
QLabel* SuiteTag(const QString& text, QWidget* parent);

/// The product text as a card's head shows it: ten characters at the most.
QString ShortProductText(const QString& text);

/// Replaces the thumbnails in the row by those of the product photos.
void ShowSuitePhotos(QHBoxLayout* row, const QList<QString>& photos, QWidget* parent);
