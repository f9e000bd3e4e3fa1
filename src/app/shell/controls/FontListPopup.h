#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class CloudFontRow;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

/// The searchable list of a font chooser: the cloud's fonts, which it downloads when they are picked, and below them
/// the installed ones. It hides when another window becomes active.
class FontListPopup : public QWidget {
    Q_OBJECT

public:
    explicit FontListPopup(QWidget* chooser);

    /// The installed families, sorted without regard to case.
    static QStringList LocalFamilies();

    /// Lists the fonts as they are now, below the chooser or, without room there, above it.
    void Open(const QString& currentFont);

Q_SIGNALS:
    /// For a cloud font that had to be downloaded, this comes when it has been.
    void fontPicked(const QString& family);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFontList(const QString& currentFont);
    void onSearchTextChanged(const QString& text);
    void onFontItemClicked(const QListWidgetItem* item);
    void Download(const QString& family, const QString& path);
    void UseCloudFont(const QString& family, const QString& path);
    void ShowDownloadState(const QString& family);

    QLineEdit* m_search;
    QListWidget* m_list;
    QHash<QString, QPointer<CloudFontRow>> m_cloudRows;
    QSet<QString> m_downloading;
    QSet<QString> m_failed;
};
