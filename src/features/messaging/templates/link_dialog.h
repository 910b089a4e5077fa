#pragma once

#include "features/common/form_dialog.h"

class QLineEdit;

namespace virav {

// Asks for the address that the selected words of a letter link to. An emptied address takes the
// link away. Writes nothing itself: whoever opened it applies the address when it is accepted.
class LinkDialog : public FormDialog {
    Q_OBJECT

public:
    explicit LinkDialog(const QString& address, QWidget* parent = nullptr);

    // The address as typed, trimmed.
    QString address() const;
    QLineEdit& addressField() const { return *address_; }

private:
    QLineEdit* address_;
};

}  // namespace virav
