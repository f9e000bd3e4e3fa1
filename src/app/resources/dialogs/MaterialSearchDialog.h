#pragma once

#include "kit/DialogBase.h"

#include <QPointer>

class MaterialSearchResultWidget;
class QPropertyAnimation;

/// The floating window with the results of the stock search. There is at most one; it lives as long as its parent.
class MaterialSearchDialog : public DialogBase {
    Q_OBJECT
public:
    static void showDialog(QWidget* parent, const QString& title, const QString& query);
    static void hideDialog();

    MaterialSearchResultWidget* getMaterialSearchResultWidget() const { return m_results; }
    void reject() override { playCloseAnimation(); }

protected:
    /// Paints nothing: the plate inside has the look, and the margin around it its shadow.
    void paintEvent(QPaintEvent* event) override;

private:
    explicit MaterialSearchDialog(QWidget* parent);
    bool IsClosing() const;
    void playShowAnimation();
    void playCloseAnimation();
    void FadeTo(double opacity);

    static QPointer<MaterialSearchDialog> m_instance;
    MaterialSearchResultWidget* m_results;
    QPropertyAnimation* m_fade;
};
