#pragma once

#include "kit/DialogBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

enum class ReferenceLineDirection { Vertical, Horizontal };

/// What the guide-line dialogs share: a title above a column of contents.
class ReferenceLineDialog : public DialogBase {
    Q_OBJECT

protected:
    ReferenceLineDialog(const QString& title, int height, QWidget* parent);

    QVBoxLayout& Column() const { return *m_column; }
    /// Ends the column with a button that accepts and one that rejects.
    void AddButtons(const QString& yes, const QString& no);

private:
    QVBoxLayout* m_column;
};

/// Asks for the colour, direction and position of a new guide line.
class CreateReferenceLineDialog : public ReferenceLineDialog {
    Q_OBJECT

public:
    explicit CreateReferenceLineDialog(QWidget* parent = nullptr);

    /// The output's size in pixels, which bounds the position.
    void setSceneSize(int width, int height);
    ReferenceLineDirection direction() const;
    int position() const;
    QColor color() const { return m_color; }

    /// Stays open while the position lies outside the picture.
    void accept() override;

private:
    QHBoxLayout* AddRow(const QString& caption);
    void setColor(const QColor& color);
    int MaxPosition() const;
    void updatePositionRange();

    QPushButton* m_swatch;
    QRadioButton* m_vertical;
    QLabel* m_range;
    QLineEdit* m_position;
    QColor m_color;
    QSize m_sceneSize{1920, 1080};
};

/// Asks for the name of a template.
class SaveReferenceLineTemplateDialog : public ReferenceLineDialog {
    Q_OBJECT

public:
    explicit SaveReferenceLineTemplateDialog(QWidget* parent = nullptr);

    void setSuggestedName(const QString& name);
    QString templateName() const;

    /// Stays open while the name is blank.
    void accept() override;

private:
    QLineEdit* m_name;
};

/// Asks whether a template of the same name is to be replaced.
class OverwriteReferenceLineTemplateDialog : public ReferenceLineDialog {
    Q_OBJECT

public:
    explicit OverwriteReferenceLineTemplateDialog(QWidget* parent = nullptr);
};

/// Lists the templates. A deletion takes effect at once.
class ManageReferenceLineTemplateDialog : public ReferenceLineDialog {
    Q_OBJECT

public:
    explicit ManageReferenceLineTemplateDialog(QWidget* parent = nullptr);

private:
    void rebuildTemplateList();

    QVBoxLayout* m_rows;
};

/// Saves the current guides under a name of the user's choice, and asks before it overwrites a template.
void SaveGuidesAsTemplate(QWidget* parent);
