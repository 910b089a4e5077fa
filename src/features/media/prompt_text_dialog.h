#pragma once

#include "features/common/form_dialog.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace virav {

class FieldChecks;

// Asks for one name (a new folder, a folder's or a file's new name) and saves it: the field starts
// with the current name, the action button or Enter saves the text trimmed of surrounding blanks,
// and a blank text or one longer than the store takes is not taken: the dialog stays open with a
// line under the field that says why. A failed save shows its error and keeps the dialog open.
class PromptTextDialog : public FormDialog {
    Q_OBJECT

public:
    using Write = std::function<QFuture<void>(const QString& text)>;

    struct Texts {
        QString title;
        QString actionLabel;
        QString fieldLabel;
        QString initial;
        // The longest text the store takes, when it limits it: a longer one is refused under the
        // field, and nothing is written.
        std::optional<int> longest;
    };

    PromptTextDialog(const Texts& texts, Write write, QWidget* parent = nullptr);

    QLineEdit& field() const { return *field_; }
    // The text the dialog saved, trimmed.
    const QString& enteredText() const { return entered_; }

protected:
    void save() override;

private:
    QLineEdit* field_ = nullptr;
    FieldChecks* checks_ = nullptr;
    QString fieldLabel_;
    std::optional<int> longest_;
    Write write_;
    QString entered_;
};

}  // namespace virav
