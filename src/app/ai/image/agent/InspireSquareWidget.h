#pragma once

#include <QWidget>

class FlowLayout;
class QLabel;

/// The first tab of the product-image agent: the article templates and the example pictures shipped in the
/// folders "电商图" and "电商生成图片实例" of the program's folder, read once when the page is built. A template's
/// "做同款" and a click on an example hand the folder or the example's prompt to the agent. GUI thread.
class InspireSquareWidget : public QWidget {
    Q_OBJECT

public:
    /// The galleries of the program's folder.
    explicit InspireSquareWidget(QWidget* parent = nullptr);
    /// The galleries of the two folders under `root`.
    InspireSquareWidget(const QString& root, QWidget* parent);

    FlowLayout* templates() const { return m_templates; }
    FlowLayout* examples() const { return m_examples; }

Q_SIGNALS:
    /// "做同款" was chosen for that template folder (an absolute path).
    void openTemplate(const QString& dir);
    /// An example was clicked; its prompt as the file holds it now.
    void generatePicture(const QString& prompt);

private:
    void SetupUI();
    void SetupTemplateArticle(const QString& folder);
    void SetupInspireExample(const QString& folder);

    FlowLayout* m_templates = nullptr;
    FlowLayout* m_examples = nullptr;
    QLabel* m_empty = nullptr;
};
