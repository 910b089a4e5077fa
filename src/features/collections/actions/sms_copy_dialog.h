#pragma once

#include "features/common/form_dialog.h"

class QLabel;

namespace virav {

// A filled SMS template to copy, for sending from a phone: the text (selectable) under the
// template's name, "Close", and the primary "Copy", which puts the text on the clipboard and
// closes with the result true. Records nothing.
class SmsCopyDialog : public FormDialog {
    Q_OBJECT

public:
    SmsCopyDialog(const QString& templateName, const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void save() override;

private:
    QLabel* text_;
};

}  // namespace virav
