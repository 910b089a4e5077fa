#pragma once

#include <QDialog>

class QLabel;

namespace virav {

// A filled SMS template to copy, for sending from a phone: the text (selectable) under the
// template's name, "Close", and the primary "Copy", which puts the text on the clipboard and
// closes with the result true. Records nothing.
class SmsCopyDialog : public QDialog {
    Q_OBJECT

public:
    SmsCopyDialog(const QString& templateName, const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* text_;
};

}  // namespace virav
