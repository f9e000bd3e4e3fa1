#pragma once

#include "api/PictureDownloads.h"
#include "kit/CloudWaits.h"
#include "kit/FramelessWindows.h"

#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

/// What every account dialog shares: the banner on the left, the close button, the row that accepts the user
/// agreement, the eye of a password field, the gradient button, and the hand-over to the next dialog of a chain.
/// Each dialog places its widgets at fixed positions on a fixed plate. GUI thread; deleted on close.
class AccountDialog : public FramelessDialog {
    Q_OBJECT

public:
    /// The banner address, which the dialog hands on to each dialog it opens.
    const QString& BannerUrl() const { return m_bannerUrl; }

protected:
    AccountDialog(QWidget* parent, const QSize& size, const QColor& background);

    /// What a banner that could not be downloaded or read leaves in its place.
    enum class Unloaded { OurOwn, Empty };
    /// Downloads the address into the banner; `loaded` runs once it has come, or failed.
    void LoadBanner(const QString& url, std::function<void()> loaded = {}, Unloaded unloaded = Unloaded::OurOwn);
    void KeepBannerUrl(const QString& url) { m_bannerUrl = url; }
    /// A label at that place that shows the banner or a picture of ours, rounded.
    QLabel* MakeBanner(const QRect& geometry);
    void ShowBanner(const QPixmap& picture);

    /// Outside the edition that must not be used without an account, it closes the dialog; there it asks whether to
    /// quit, unless `askInEdition` is false. `closing` runs before a close.
    QPushButton* MakeCloseButton(const QPoint& position, std::function<void()> closing = {}, bool askInEdition = true);
    /// The tick box and, in `row`, "read and agree" with the links to the agreement.
    QCheckBox* MakeAgreement(const QPoint& box, const QRect& row, const QString& lead, const QString& user,
                             const QString& privacy);
    /// Hides the text and puts the eye at the end, which shows and hides it.
    static QPushButton* AddEye(QLineEdit* edit);
    static QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, const QString& placeholder,
                               const QString& icon = {});
    static QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                                   int fontPx, int radius = 2);
    template <class Label = QLabel>
    static Label* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                            const QString& style)
    {
        auto* label = new Label(parent);
        Place(label, name, geometry);
        label->setText(text);
        Style(label, style);
        return label;
    }
    static void Place(QWidget* widget, const char* name, const QRect& geometry);
    static void Style(QWidget* widget, const QString& sheet);

    /// A tab title and its underline at those places.
    QFrame* MakeTabLine(const char* name, const QRect& geometry);
    /// Makes one tab look chosen and the other not.
    static void ChooseTab(QLabel* chosen, QFrame* chosenLine, QLabel* other, QFrame* otherLine);

    /// The password login shared by the dialogs that offer it: checks the agreement and the fields, then asks the
    /// application, which answers through `phonePasswordLogin`, given to `PasswordLoginAnswered`.
    void StartPasswordLogin(QCheckBox* agreed, QLineEdit* account, QLineEdit* password, const char* pressedUse);
    /// Closes the dialog on success; a refusal is shown.
    void PasswordLoginAnswered(int code, const QString& msg, const char* successUse);

    /// A usage event and a use report.
    static void Event(const char* name);
    static void Use(const char* name);

    /// A warning box over this dialog.
    void Warn(const QString& title, const QString& text);

    /// A call of the dialog's own is out. A press of a button that would ask the service again is ignored meanwhile,
    /// as the call waits for the answer the user pressed for: a second registration or login would go out behind it.
    bool Asking() const { return m_waits.Busy(); }

    /// Whether an answer that comes once the dialog is closed is still handed on.
    enum class WhenClosed { Drop, Deliver };
    /// Runs `call`, which waits for the service, on the dialog's own worker, so that the window goes on meanwhile, and
    /// hands what it returns to `then` on the GUI thread. The dialog's end ends the wait at once.
    template <class Call, class Then>
    void Await(Call call, Then then, WhenClosed closed = WhenClosed::Drop)
    {
        m_waits.Run(std::move(call), [this, then = std::move(then), closed](const auto& answer) {
            if (isVisible() || closed == WhenClosed::Deliver)
                then(answer);
        });
    }

    /// Closes this dialog and runs the next one modally over this one's parent, deleted on close. The opener's own
    /// `exec` therefore returns once the whole chain has ended.
    template <class Next>
    void HandOver(const std::function<void(Next&)>& prepare = {}, const char* openedEvent = nullptr)
    {
        auto* next = new Next(parentWidget());
        next->setWindowModality(Qt::WindowModal);
        next->setAttribute(Qt::WA_DeleteOnClose);
        if (prepare)
            prepare(*next);
        close();
        if (openedEvent)
            Event(openedEvent);
        next->exec();
    }

private:
    PictureDownloads m_pictures;
    QString m_bannerUrl;
    QPointer<QLabel> m_banner;
    CloudWaits m_waits{this};
};

/// Opens the user agreement in the browser.
void OpenUserAgreement();
