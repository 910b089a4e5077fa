#pragma once

#include "core/compliance/compliance.h"
#include "features/collections/actions/account_action_dialog.h"

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace virav {

class Chip;
class DateLine;

// "Log Action": records one call, SMS, field visit, e-mail, note, promise to pay or payment on the
// account. For a contact (call, SMS, field visit) it asks the compliance rule first, shows the
// reason when the contact is blocked, and refuses to save it. Save waits for the answer that
// belongs to the chosen action type; an answer for a type chosen before never counts. A promised
// amount, when typed, must read as more than zero.
class LogActivityDialog : public AccountActionDialog {
    Q_OBJECT

public:
    LogActivityDialog(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent = nullptr);

    const QString& type() const { return type_; }
    bool isContact() const;
    bool isPtp() const;
    // The answer for the chosen type, once it has come.
    const std::optional<ComplianceResult>& check() const { return check_; }

protected:
    void save() override;

private:
    void chooseType(const QString& type);
    void recheck();
    void onCheckAnswered(quint64 serial, const std::optional<ComplianceResult>& answer, const QString& failure);
    void showState();
    void pickDate(DateLine* line);

    QString type_;
    QString direction_;
    std::optional<ComplianceResult> check_;
    quint64 checkSerial_ = 0;
    bool checkRunning_ = false;
    bool saveWaitsForCheck_ = false;

    QFrame* banner_;
    QLabel* bannerText_;
    QComboBox* typeBox_;
    Chip* outbound_;
    Chip* inbound_;
    QWidget* responseRow_;
    QComboBox* responseType_;
    QComboBox* disposition_;
    QWidget* ptpRow_;
    QLineEdit* ptpAmount_;
    DateLine* ptpDate_;
    QPlainTextEdit* remarks_;
    DateLine* followUp_;
};

}  // namespace virav
