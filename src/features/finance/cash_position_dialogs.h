#pragma once

#include "features/common/form_dialog.h"

#include <optional>

class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// Adds a fund account: where the money is and how much. A blank location adds nothing.
class FundDialog : public FormDialog {
    Q_OBJECT

public:
    explicit FundDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void save() override;

private:
    state::ProviderContainer& container_;
    QLineEdit* location_;
    QLineEdit* amount_;
};

// Adds a liability: its group, its label and the amount owed. A blank group or label adds nothing.
class LiabilityDialog : public FormDialog {
    Q_OBJECT

public:
    explicit LiabilityDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void save() override;

private:
    state::ProviderContainer& container_;
    QLineEdit* group_;
    QLineEdit* label_;
    QLineEdit* amount_;
};

// Why a typed cash-position amount cannot be stored, or none: it must read as an amount (negative
// ones too) no larger than a form takes.
std::optional<QString> cashAmountProblem(const std::optional<qint64>& cents);

}  // namespace virav
