#include "kit/Prompts.h"

#include "foundation/UserPrompts.h"
#include "foundation/WorkQueue.h"
#include "kit/DownloadProgressDialog.h"
#include "kit/Translations.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QTimer>

namespace {

Prompts* sCurrent = nullptr;

constexpr int kLeastBoxWidth = 280;
/// What a title bar takes besides the title: the icon and the window buttons.
constexpr int kTitleBarRoom = 140;
/// Marks a box that told of the open draft's own work, which goes with the draft.
constexpr char kOfTheDraft[] = "ofTheDraft";

/// A dialog inherits the style sheets of its parents, and those of a panel's controls would make it unreadable.
QWidget* WindowOf(QWidget* widget)
{
    return widget ? widget->window() : nullptr;
}

bool IsOnShow(const QWidget* window)
{
    return window && window->isVisible() && !window->isMinimized() && window->windowOpacity() > 0;
}

bool MayHostABox(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return IsOnShow(window) && (type == Qt::Window || type == Qt::Dialog || type == Qt::SplashScreen);
}

/// Qt's folder dialog, where the name of a folder that is not there yet makes it: every folder that the program asks
/// for is one to save into, and Qt's own dialog would only say "Directory not found".
class FolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QString typed = selectedFiles().value(0);
        // When it cannot be made, Qt's dialog says that it is not there.
        if (!typed.isEmpty() && !QFileInfo::exists(typed))
            QDir().mkpath(typed);
        QFileDialog::accept();
    }
};

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    FolderDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

Prompts::Prompts() : m_replaced(std::exchange(sCurrent, this)) {}

Prompts::~Prompts()
{
    sCurrent = m_replaced;
}

Prompts& Prompts::Current()
{
    if (!sCurrent)
        static Prompts standard;
    return *sCurrent;
}

void Prompts::Information(QWidget* parent, const QString& title, const QString& text)
{
    Ask(parent, {QMessageBox::Information, title, text});
}

void Prompts::Warning(QWidget* parent, const QString& title, const QString& text)
{
    Ask(parent, {QMessageBox::Warning, title, text});
}

void Prompts::Critical(QWidget* parent, const QString& title, const QString& text)
{
    Ask(parent, {QMessageBox::Critical, title, text});
}

bool Prompts::Question(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                       const QString& no)
{
    const QStringList buttons{yes.isEmpty() ? Tr("确定") : yes, no.isEmpty() ? Tr("取消") : no};
    return Ask(parent, {QMessageBox::Question, title, text, buttons}) == 0;
}

int Prompts::Ask(QWidget* parent, const Message& message)
{
    return Current().ShowMessage(Host(parent), message);
}

void Prompts::WarningWithoutWaiting(QWidget* parent, const QString& title, const QString& text)
{
    Current().OpenMessage(Host(parent), {.icon = QMessageBox::Warning, .title = title, .text = text});
}

void Prompts::Notice(QWidget* parent, const QString& title, const QString& text)
{
    Current().OpenMessage(Host(parent),
                          {.icon = QMessageBox::Information, .title = title, .text = text, .modal = false});
}

void Prompts::DraftNotice(QWidget* parent, const QString& title, const QString& text)
{
    Current().OpenMessage(
        Host(parent),
        {.icon = QMessageBox::Information, .title = title, .text = text, .modal = false, .ofTheDraft = true});
}

void Prompts::CloseDraftNotices(QWidget* window)
{
    if (!window)
        return;
    for (QMessageBox* box : window->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->property(kOfTheDraft).toBool())
            box->close();
    }
}

QString Prompts::OpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return Current().ChooseFiles(Host(parent), FileChoice::OpenOne, title, start, filter).value(0);
}

QStringList Prompts::OpenFiles(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return Current().ChooseFiles(Host(parent), FileChoice::OpenMany, title, start, filter);
}

QString Prompts::SaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return Current().ChooseFiles(Host(parent), FileChoice::Save, title, start, filter).value(0);
}

QString Prompts::Folder(QWidget* parent, const QString& title, const QString& start)
{
    return Current().ChooseFiles(Host(parent), FileChoice::Folder, title, start, {}).value(0);
}

QColor Prompts::Color(QWidget* parent, const QString& title, const QColor& initial, bool withAlpha)
{
    return Current().ChooseColor(Host(parent), title, initial, withAlpha);
}

QWidget* Prompts::Host(QWidget* preferred)
{
    if (QWidget* window = WindowOf(preferred); IsOnShow(window))
        return window;
    // With no parent on show, the desktop may keep the box out of sight, behind or minimised along with hidden
    // windows, while the program waits for an answer. A box over a box stays above it.
    if (QWidget* modal = QApplication::activeModalWidget(); IsOnShow(modal))
        return modal;
    if (QWidget* active = QApplication::activeWindow(); IsOnShow(active))
        return active;
    // While a draft loads, the splash is all that is on show, and it covers the editor that is being revealed.
    QWidget* host = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (MayHostABox(window) && (!host || window->windowType() == Qt::SplashScreen))
            host = window;
    }
    return host;
}

namespace {

/// The box's own modal loop keeps the window going while the worker waits. Whatever ends the box before the work has
/// ended (its button, Esc, the window manager) ends the work's waits too, and the box's owner waits for the rest.
void WaitBehindBox(const QString& text, const std::function<void()>& work)
{
    WorkQueue worker(1);
    DownloadProgressDialog box(Prompts::Host(nullptr), {}, text);
    // Made on show, over a window; it goes over whatever is on show, and keeps every window's input out meanwhile.
    box.hide();
    box.setWindowModality(Qt::ApplicationModal);
    box.setRange(0, 0);
    bool ended = false;
    // The first event of the box's loop, by when the box shows.
    QTimer::singleShot(0, &box, [&] {
        worker.Run(
            &box,
            [&work] {
                work();
                return true;
            },
            [&](bool) {
                ended = true;
                box.accept();
            });
    });
    box.exec();
    if (!ended)
        worker.AbortRunningWaits();
    worker.WaitForIdle();
}

} // namespace

void Prompts::ServeEngine()
{
    UserPrompts::Current() = {
        &Prompts::Warning,
        &Prompts::SaveFile,
        [](QWidget* parent, std::function<void()> cancel) -> std::unique_ptr<DownloadPrompt> {
            return std::make_unique<DownloadProgressDialog>(parent, std::move(cancel));
        },
        [](QWidget* window) { return QPointer<QObject>(window); },
        WaitBehindBox,
    };
}

namespace {

/// A box of the message, its buttons in the order given.
QMessageBox* MakeBox(QWidget* parent, const Prompts::Message& message, QList<QPushButton*>& buttons)
{
    auto* box = new QMessageBox(message.icon, message.title, message.text, QMessageBox::NoButton, parent);
    // Texts hold file names and the service's words, neither of which is markup.
    box->setTextFormat(Qt::PlainText);
    // A box as narrow as a short text leaves the title bar room for its buttons and an ellipsis only.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int width = std::max(kLeastBoxWidth, box->fontMetrics().horizontalAdvance(message.title) + kTitleBarRoom);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    for (const QString& caption : message.buttons.isEmpty() ? QStringList{Tr("确定")} : message.buttons)
        buttons.append(box->addButton(caption, QMessageBox::ActionRole));
    box->setDefaultButton(buttons.value(message.defaultButton));
    box->setEscapeButton(buttons.last());
    return box;
}

} // namespace

int Prompts::ShowMessage(QWidget* parent, const Message& message)
{
    QList<QPushButton*> buttons;
    const std::unique_ptr<QMessageBox> box(MakeBox(parent, message, buttons));
    box->exec();
    const auto pressed = buttons.indexOf(box->clickedButton());
    return static_cast<int>(pressed < 0 ? buttons.size() - 1 : pressed);
}

void Prompts::OpenMessage(QWidget* parent, const Message& message)
{
    QList<QPushButton*> buttons;
    QMessageBox* box = MakeBox(parent, message, buttons);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty(kOfTheDraft, message.ofTheDraft);
    // A message box is modal from the start, and QDialog::open would make it so again.
    if (!message.modal) {
        box->setWindowModality(Qt::NonModal);
        box->show();
        return;
    }
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

QStringList Prompts::ChooseFiles(QWidget* parent, FileChoice choice, const QString& title, const QString& start,
                                 const QString& filter)
{
    switch (choice) {
    case FileChoice::OpenMany: return QFileDialog::getOpenFileNames(parent, title, start, filter);
    case FileChoice::Save: return {QFileDialog::getSaveFileName(parent, title, start, filter)};
    case FileChoice::Folder: return {ChooseFolder(parent, title, start)};
    default: return {QFileDialog::getOpenFileName(parent, title, start, filter)};
    }
}

QColor Prompts::ChooseColor(QWidget* parent, const QString& title, const QColor& initial, bool withAlpha)
{
    return QColorDialog::getColor(initial, parent, title,
                                  withAlpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
}
