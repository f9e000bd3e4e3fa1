#pragma once

#include <QFrame>

class QAbstractButton;
class QButtonGroup;
class QLabel;

/// The pages of the start window. The last three come from Features::Pages<HomePage>.
enum class HomePage { Drafts, ProductVideo, ProductImages, VideoFission, FirstPictureAgent };

/// The column at the left of the start window: the logo, the user, and an entry for each page of this edition.
class HomeNavigation : public QFrame {
    Q_OBJECT

public:
    explicit HomeNavigation(QWidget* parent);

    /// An empty name invites to log in.
    void ShowUser(const QString& name, const QImage& avatar);
    void Select(HomePage page);

Q_SIGNALS:
    void loginClicked();
    void pageClicked(HomePage page);

protected:
    void changeEvent(QEvent* event) override;

private:
    QAbstractButton* MakeUserCard();
    void ShowUserName();

    QButtonGroup* m_entries;
    QLabel* m_avatar = nullptr;
    QLabel* m_nameLabel = nullptr;
    QString m_name;
};
