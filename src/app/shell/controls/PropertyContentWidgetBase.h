#pragma once

#include "shell/PropertyPageId.h"

#include <QWidget>

#include <memory>

class ProcessButtonWidget;
class QHBoxLayout;
class QVBoxLayout;
class U7ProcessPushButton;
class U7ScrollArea;

/// The base of every page that shows a column of controls: the property pages of clips and the tool pages of the
/// resource panel. Its content scrolls; below it may sit one extra widget and a row with a process button. Each time it
/// is shown it reports its use. A subclass constructor sets its id and calls `SetupUI(SetupContentUI(), ...)`.
/// GUI thread.
class PropertyContentWidgetBase : public QWidget {
    Q_OBJECT

public:
    explicit PropertyContentWidgetBase(QWidget* parent = nullptr);
    PropertyContentWidgetBase(PropertyPageId id, QWidget* parent);

    PropertyPageId PageId() const { return m_id; }
    /// Returns the controls to their first state.
    virtual void ResetUI() {}
    virtual void retranslateUi() {}
    /// Builds the page's content widget.
    virtual QWidget* SetupContentUI() = 0;
    /// Shows the present values of what the page edits.
    virtual void Refresh() {}

protected:
    void SetPageId(PropertyPageId id) { m_id = id; }
    /// Lays the page out. With an empty `processText` there is no process row, and `secondText` is ignored.
    void SetupUI(QWidget* content, const QString& processText = {}, const QString& secondText = {});
    /// Null without a process row.
    U7ProcessPushButton* ProcessButton() const;
    U7ProcessPushButton* SecondProcessButton() const;
    /// Whether a press of the process button goes on: not within half a second of the press before, and with the user
    /// logged in, after the login was offered to one who was not.
    bool AcceptProcessClick();
    /// Whether a press of the process button comes within half a second of the press before, or while a submission
    /// is held (`HoldProcess`): one to ignore. Counts as a press either way.
    bool RepeatedPress();
    /// A submission that waits for the service lets the window's events run meanwhile, and with them a second press
    /// that would submit the same work again. Until the returned guard ends, the process button is disabled and
    /// `ProcessBusy` is true (and `AcceptProcessClick` refuses).
    [[nodiscard]] std::shared_ptr<void> HoldProcess();
    bool ProcessBusy() const { return m_busy; }
    void SetProcessButtonVisible(bool visible);
    /// A new process row, whose buttons the page connects anew.
    void SetProcessButtonWidget(const QString& text);
    /// Between the scroll area and the process row.
    void InsertExtraWidget(QWidget* widget);
    /// What scrolls the content; null before `SetupUI`.
    QWidget* ScrollArea() const;

    /// A content widget holding one column, to which `Add` appends: what most pages' `SetupContentUI` returns.
    QWidget* MakeColumnContent();
    QVBoxLayout* Column() const { return m_column; }
    template <class Widget>
    Widget* Add(Widget* widget)
    {
        AddToColumn(widget);
        return widget;
    }
    /// Takes every widget out of the column.
    void ClearContent();

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AddToColumn(QWidget* widget);

    PropertyPageId m_id = PropertyPageId::Unknown;
    bool m_busy = false;
    ProcessButtonWidget* m_processRow = nullptr;
    U7ScrollArea* m_scrollArea = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QVBoxLayout* m_column = nullptr;
};
