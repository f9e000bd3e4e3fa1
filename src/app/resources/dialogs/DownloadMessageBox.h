#pragma once

#include "kit/MessageBoxBase.h"

#include <QUrl>

class QLineEdit;

/// Asks for the link of a video to download.
class DownloadMessageBox : public MessageBoxBase {
    Q_OBJECT
public:
    explicit DownloadMessageBox(QWidget* parent = nullptr);

    /// Where downloads go.
    static QString Folder();
    /// The first link in what the user pasted, which may be a whole shared message. Empty when there is none.
    QUrl getLinkUrl() const;

private:
    QLineEdit* m_input;
};
