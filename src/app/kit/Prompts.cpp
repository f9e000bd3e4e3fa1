#include "kit/Prompts.h"

#include "foundation/UserPrompts.h"
#include "kit/Translations.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPushButton>

namespace {

Prompts* sCurrent = nullptr;

/// A dialog inherits the style sheets of its parents, and those of a panel's controls would make it unreadable.
QWidget* WindowOf(QWidget* widget)
{
    return widget ? widget->window() : nullptr;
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
    return Current().ShowMessage(WindowOf(parent), message);
}

QString Prompts::OpenFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return Current().ChooseFiles(WindowOf(parent), FileChoice::OpenOne, title, start, filter).value(0);
}

QStringList Prompts::OpenFiles(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return Current().ChooseFiles(WindowOf(parent), FileChoice::OpenMany, title, start, filter);
}

QString Prompts::SaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return Current().ChooseFiles(WindowOf(parent), FileChoice::Save, title, start, filter).value(0);
}

QString Prompts::Folder(QWidget* parent, const QString& title, const QString& start)
{
    return Current().ChooseFiles(WindowOf(parent), FileChoice::Folder, title, start, {}).value(0);
}

QColor Prompts::Color(QWidget* parent, const QString& title, const QColor& initial, bool withAlpha)
{
    return Current().ChooseColor(WindowOf(parent), title, initial, withAlpha);
}

void Prompts::ServeEngine()
{
    UserPrompts::Current() = {&Prompts::Warning, &Prompts::SaveFile};
}

int Prompts::ShowMessage(QWidget* parent, const Message& message)
{
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::NoButton, parent);
    // Texts hold file names and the service's words, neither of which is markup.
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> buttons;
    for (const QString& caption : message.buttons.isEmpty() ? QStringList{Tr("确定")} : message.buttons)
        buttons.append(box.addButton(caption, QMessageBox::ActionRole));
    box.setDefaultButton(buttons.value(message.defaultButton));
    box.setEscapeButton(buttons.last());
    box.exec();
    const auto pressed = buttons.indexOf(box.clickedButton());
    return static_cast<int>(pressed < 0 ? buttons.size() - 1 : pressed);
}

QStringList Prompts::ChooseFiles(QWidget* parent, FileChoice choice, const QString& title, const QString& start,
                                 const QString& filter)
{
    switch (choice) {
    case FileChoice::OpenMany: return QFileDialog::getOpenFileNames(parent, title, start, filter);
    case FileChoice::Save: return {QFileDialog::getSaveFileName(parent, title, start, filter)};
    case FileChoice::Folder: return {QFileDialog::getExistingDirectory(parent, title, start)};
    default: return {QFileDialog::getOpenFileName(parent, title, start, filter)};
    }
}

QColor Prompts::ChooseColor(QWidget* parent, const QString& title, const QColor& initial, bool withAlpha)
{
    return QColorDialog::getColor(initial, parent, title,
                                  withAlpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
}
