/*
 * Shows a chooser's cloud fonts as preview rows above the local families, filters both by a typed
 * text and reports the pick through `fontPicked`. `Open` rebuilds the rows each time it is called.
 * A click either starts a background download or, for a font that is ready, hides the popup and
 * reports it. `m_downloading` and `m_failed` are kept by family and outlive the rows, so a
 * download goes on across a rebuild and its new row shows the spinner again. `ShowDownloadState`
 * carries that state into a row and has to follow each change of the sets.
 */
#include "shell/controls/FontListPopup.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/U7FileUtility.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Spinner.h"
#include "kit/Theme.h"
#include "services/BackgroundDownloadTask.h"
#include "services/U7CloudFontManager.h"
#include "text/U7FontDatabase.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

/// A cloud font's name as a picture in that font, and how far it is from being on this machine. A picture that did
/// not come leaves the name as text, and says why where the row is pointed at.
class CloudFontRow : public QWidget {
public:
    explicit CloudFontRow(const QString& family)
        : m_family(family),
          m_preview(MakeLabel(family, this, "@mutedText", 14)),
          m_failure(MakeLabel(FontListPopup::tr("下载失败"), this, "@warning")),
          m_mark(MakeLabel({}, this)),
          m_spinner(new Spinner(this, 20))
    {
        const U7CloudFontManager& fonts = *U7CloudFontManager::GetInstance();
        const QString address = fonts.GetFontPreviewUrl(family);
        // The signal comes for whatever download has ended, so both addresses are reduced to the
        // same kind of key and compared. The connection is made before the preview is asked for
        // below, so an end reported from then on is not missed. Being queued, the handler runs
        // from the event loop and not inside the emitter's call, and the row as context drops it
        // once the row is gone.
        QObject::connect(
            &CloudMediaManager::GetInstance(), &CloudMediaManager::downloadEnded, this,
            [this, key = U7FileUtility::GetFilePathFromUrl(address)](const QString& ended) {
                if (U7FileUtility::GetFilePathFromUrl(ended) == key)
                    ShowPreview(CloudMediaManager::GetInstance().GetLocalFile(ended));
            },
            Qt::QueuedConnection);
        ShowPreview(fonts.GetFontPreviewImage(family));
        m_mark->setPixmap(QPixmap(Theme::Icon("DownloadCloud2x.png")));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_preview, 1);
        row->addWidget(m_failure);
        row->addWidget(m_mark);
        row->addWidget(m_spinner);
    }

    void ShowPreview(const QString& file)
    {
        // A file that is missing or not a picture gives a null pixmap, and the label keeps the
        // family name it was built with. A picture of 600 by 60 becomes 120 by 12, as the width is
        // what limits it. The tooltip is cleared because an earlier failure may have left its
        // reason there.
        if (const QPixmap picture(file); !picture.isNull()) {
            m_preview->setPixmap(picture.scaled(120, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_preview->setToolTip({});
        } else if (const QString failure = U7CloudFontManager::GetInstance()->GetFontPreviewFailure(m_family);
                   !failure.isEmpty()) {
            m_preview->setToolTip(FontListPopup::tr("字体预览图未能下载：%1").arg(failure));
        }
    }

    void ShowState(bool downloaded, bool downloading, bool failed)
    {
        // The flags are not exclusive: after a failed download the warning and the cloud mark show
        // together, as the font is neither here nor on its way and can be clicked again.
        m_failure->setVisible(failed);
        m_mark->setVisible(!downloaded && !downloading);
        m_spinner->setVisible(downloading);
    }

private:
    QString m_family;
    QLabel* m_preview;
    QLabel* m_failure;
    QLabel* m_mark;
    Spinner* m_spinner;
};

namespace {

/// The separator has no family.
constexpr int kFamilyRole = Qt::UserRole;

} // namespace

FontListPopup::FontListPopup(QWidget* chooser)
    : QWidget(chooser, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_search(new LineEdit(this)),
      m_list(new QListWidget(this))
{
    // The fixed size also lets `Open` reckon with `width()` and `height()` before the popup is
    // first shown.
    setFixedSize(280, 400);
    // Without this attribute a subclass of QWidget does not paint the background and border that
    // its style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        FontListPopup { background: @control; border: 1px solid @outline; }
        QListWidget { background: @dialog; border: none; border-radius: 4px; padding: 2px; font-size: 14px; outline: none; }
        QListWidget QWidget { background: transparent; }
        QListWidget::item { color: @mutedText; height: 34px; padding: 0 10px; border-radius: 3px; }
        QListWidget::item:hover:enabled { background: @hover; }
        QListWidget::item:selected:enabled { background: @accent; color: @text; })");
    m_search->setPlaceholderText(tr("搜索字体..."));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_search, &QLineEdit::textChanged, this, &FontListPopup::onSearchTextChanged);
    connect(m_list, &QListWidget::itemClicked, this, &FontListPopup::onFontItemClicked);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addWidget(m_search);
    column->addWidget(m_list);
}

QStringList FontListPopup::LocalFamilies()
{
    QStringList families = U7FontDatabase::GetInstance()->GetFonts().keys();
    // Cloud fonts that are in the database, such as those `UseCloudFont` adds, are taken out, or
    // they would be listed a second time below the separator. If nothing is left, Qt's own list of
    // families stands in.
    families.removeIf([](const QString& family) { return U7CloudFontManager::GetInstance()->IsCloudFont(family); });
    if (families.isEmpty())
        families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    return families;
}

void FontListPopup::Open(const QString& currentFont)
{
    // This comes before the rebuild because clearing a typed text runs `onSearchTextChanged`,
    // which scrolls to the top. Done afterwards, it would lose the scroll to the current font;
    // left out, the old text would stand above an unfiltered list.
    m_search->clear();
    buildFontList(currentFont);

    const QWidget* chooser = parentWidget();
    const QRect screen = chooser->screen()->availableGeometry();
    QPoint place = chooser->mapToGlobal(chooser->rect().bottomLeft());
    // With the chooser 30 high at y 870, its bottom is at 899. On a screen that ends at 1079, 899
    // + 400 is too far down, so the popup moves up by 430 to 469 and ends just above the chooser.
    if (place.y() + height() > screen.bottom())
        place.ry() -= chooser->height() + height();
    move(std::min(place.x(), screen.right() - width()), place.y());
    show();
    // The popup must be the active window for the search field to receive keys, and for a later
    // loss of activation to reach `event`, which hides it.
    activateWindow();
    m_search->setFocus();
}

void FontListPopup::buildFontList(const QString& currentFont)
{
    // Clearing the list also disposes of the row widgets, so the pointers to them go at the same
    // time.
    m_list->clear();
    m_cloudRows.clear();
    // Creating the item with the list as parent appends it, so the order of calls is the order of
    // rows. The test for an empty family keeps the separator from becoming current when there is
    // no current font.
    const auto addRow = [&](const QString& text, const QString& family) {
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(kFamilyRole, family);
        if (!family.isEmpty() && family == currentFont)
            m_list->setCurrentItem(item);
        return item;
    };

    for (const CloudFontInfo& font : U7CloudFontManager::GetInstance()->GetCloudFontList()) {
        // The item has no text of its own, since the row widget draws the name. The row must be in
        // `m_cloudRows` before the next line, which looks it up there.
        m_list->setItemWidget(addRow({}, font.fontName), m_cloudRows[font.fontName] = new CloudFontRow(font.fontName));
        ShowDownloadState(font.fontName);
    }
    if (!m_cloudRows.isEmpty()) {
        QListWidgetItem* separator = addRow({}, {});
        // Without flags the separator can be neither selected nor highlighted, and the `:enabled`
        // rules of the style sheet pass it by.
        separator->setFlags(Qt::NoItemFlags);
        separator->setSizeHint({0, 20});
        auto* line = new QFrame;
        line->setFrameStyle(QFrame::HLine | QFrame::Plain);
        Theme::SetStyle(line, "color: @separator;");
        m_list->setItemWidget(separator, line);
    }
    for (const QString& family : LocalFamilies())
        addRow(family, family);
}

void FontListPopup::onSearchTextChanged(const QString& text)
{
    // Rows above the separator count as cloud fonts and rows below it as local ones, so this
    // relies on the order that `buildFontList` gives. If a text matches local families only,
    // `cloudShown` stays false and the separator is hidden, as it would divide nothing. An empty
    // text is contained in every name and brings all rows back.
    QListWidgetItem* separator = nullptr;
    bool cloudShown = false;
    bool localShown = false;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const QString family = item->data(kFamilyRole).toString();
        if (family.isEmpty()) {
            separator = item;
            continue;
        }
        item->setHidden(!family.contains(text, Qt::CaseInsensitive));
        (separator ? localShown : cloudShown) |= !item->isHidden();
    }
    if (separator)
        separator->setHidden(!cloudShown || !localShown);
    // What the list was scrolled to, the current font say, may be hidden now: the matches start at the top.
    m_list->scrollToTop();
}

void FontListPopup::onFontItemClicked(const QListWidgetItem* item)
{
    const QString family = item->data(kFamilyRole).toString();
    const U7CloudFontManager& cloud = *U7CloudFontManager::GetInstance();
    if (family.isEmpty())
        return;
    // The popup stays open here, so that the row can show the progress; the pick is reported when
    // the download has succeeded.
    if (cloud.IsCloudFont(family) && !cloud.IsFontDownloaded(family))
        return Download(family, cloud.GetFontDownloadLocalPath(family));
    hide();
    if (cloud.IsCloudFont(family))
        UseCloudFont(family, cloud.GetFontDownloadLocalPath(family));
    else
        Q_EMIT fontPicked(family);
}

void FontListPopup::Download(const QString& family, const QString& path)
{
    // A second click on a font that is still downloading starts nothing.
    if (path.isEmpty() || m_downloading.contains(family))
        return;
    auto* task = new BackgroundDownloadTask(family);
    task->setDownloadFile(U7CloudFontManager::GetInstance()->GetFontUrl(family), path, DownloadKind::Font);
    // The family leaves `m_downloading` first and the row is updated last, so the row sees the
    // final state. On success `fontPicked` is emitted from here, even if the popup has been hidden
    // in the meantime.
    connect(task, &BackgroundTask::taskFinished, this, [this, family, path](int code) {
        m_downloading.remove(family);
        if (code == 0) {
            U7CloudFontManager::GetInstance()->SetFontDownloadLocalPath(family, path);
            UseCloudFont(family, path);
        } else {
            m_failed.insert(family);
        }
        ShowDownloadState(family);
    });
    // The sets are updated before the task is registered. If the task ended at once, its handler
    // would otherwise remove the family before it was inserted, and the row would spin on. Taking
    // it out of `m_failed` hides the warning of an earlier try.
    m_downloading.insert(family);
    m_failed.remove(family);
    ShowDownloadState(family);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void FontListPopup::UseCloudFont(const QString& family, const QString& path)
{
    // The font goes into the database before the signal, so that receivers find the family there.
    U7FontDatabase::GetInstance()->AddFont(path, family, U7CloudFontManager::GetInstance()->GetFontLang(family));
    Q_EMIT fontPicked(family);
}

void FontListPopup::ShowDownloadState(const QString& family)
{
    // A family without a row gives null, as does a row that has been deleted, for instance when a
    // download ends after the list was rebuilt without that font.
    if (CloudFontRow* row = m_cloudRows.value(family))
        row->ShowState(U7CloudFontManager::GetInstance()->IsFontDownloaded(family), m_downloading.contains(family),
                       m_failed.contains(family));
}

bool FontListPopup::event(QEvent* event)
{
    // An input method's own window takes the activation while the user types a name, and the chooser's click closes.
    if (event->type() == QEvent::WindowDeactivate && !QGuiApplication::inputMethod()->isVisible() &&
        !parentWidget()->underMouse())
        hide();
    // Hiding does not consume the event: QWidget still handles it.
    return QWidget::event(event);
}

void FontListPopup::keyPressEvent(QKeyEvent* event)
{
    // Escape arrives here when the child with the focus has left it unhandled.
    if (event->key() == Qt::Key_Escape)
        hide();
}
