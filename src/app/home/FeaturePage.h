#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;
class RecommendFuncWidget;

/// A page of the start window that begins with the banner for a new draft and the two grids of feature tiles.
class FeaturePage : public QWidget {
    Q_OBJECT

Q_SIGNALS:
    /// The path is empty, which asks for a new draft.
    void createProjectClicked(const QString& path);
    /// A FunctionWidget2::FuncType.
    void doFunction(int function);
    /// A RecommendFuncWidget::FuncType.
    void doRecFunction(int function);

protected:
    FeaturePage(bool recommends, QWidget* parent);

    /// Where a subclass appends what comes below the tiles.
    QVBoxLayout* Column() const { return m_column; }
    RecommendFuncWidget* Recommendations() const { return m_recommendations; }
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QVBoxLayout* m_column;
    QLabel* m_heading;
    RecommendFuncWidget* m_recommendations;
};

/// The product-video page of the e-commerce edition.
class PageVideoAgent : public FeaturePage {
    Q_OBJECT

public:
    explicit PageVideoAgent(QWidget* parent = nullptr);
};
