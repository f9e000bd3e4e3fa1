#pragma once

#include "properties/ClipPage.h"
#include "properties/parts/GeneratedRows.h"
#include "shell/controls/AnimPropertyWidget.h"

#include <QPointer>

#include <map>
#include <memory>

class IAnimTimeHost;
class QVBoxLayout;
class U7GenerateClipInterface;

/// A page whose rows are made from the parameter definitions of a plug-in clip or transition, one row each, with
/// keyframe buttons for the animatable ones when a time host is set. Every edit reaches the subclass as the
/// parameter's name and its value text; the subclass decides which command applies it. Refreshing sends nothing.
/// GUI thread.
class GenerateClipProperty : public ClipPage {
    Q_OBJECT

public:
    using ClipPage::ClipPage;
    ~GenerateClipProperty() override;

    /// Makes the rows into `layout`, dropping what it held.
    void GenerateUI(U7GenerateClipInterface* object, QVBoxLayout* layout);
    /// Shows the values that the definitions hold.
    void UpdateUI(U7GenerateClipInterface* object);
    /// Evaluates the keyed parameters at `time`, shows them and the keyframe buttons. Nothing for null.
    void UpdateAnimUI(U7GenerateClipInterface* object, const U7Time& time);
    /// Empty: the next rows have no keyframe buttons, and edits are static values.
    void SetAnimTimeHost(std::shared_ptr<IAnimTimeHost> host);

protected:
    virtual void onPropertyValueChange(const std::string& name, const std::string& value) = 0;
    /// False for the steps of a drag, true for its end and for every other edit.
    bool EditIsFinal() const { return m_final; }
    GeneratedRows* Rows() const { return m_rows.data(); }

private:
    std::shared_ptr<IAnimTimeHost> m_timeHost;
    QPointer<GeneratedRows> m_rows;
    std::map<std::string, QPointer<AnimPropertyWidget>> m_keyRows;
    bool m_final = true;
};
