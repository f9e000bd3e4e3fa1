#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

/// What one product-image suite is made from: filled by the settings column, completed with the ratio and
/// resolution by the plan card, and kept by each result.
struct SuiteGenerateSetting {
    /// Local paths of the product photos, at most five.
    QList<QString> images;
    /// The texts chosen in the settings column, as they read.
    QString platform;
    QString market;
    /// The language of the pictures' copy.
    QString language;
    /// The product text as typed.
    QString productInfo;
    /// The style's name and its description; empty before a style is chosen.
    QList<QString> style;
    /// A ratio text such as "1:1".
    QString ratio;
    /// "2K".
    QString resolution;
};

Q_DECLARE_METATYPE(SuiteGenerateSetting)
