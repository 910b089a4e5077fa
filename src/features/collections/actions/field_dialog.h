#pragma once

#include "tables/collection_accounts_table.h"

#include "features/common/form_dialog.h"

#include <QFuture>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class Chip;
class DateLine;
class TileListView;

// The field agent's dialog for one account: the "Visit" tab records the result of a visit or
// schedules one, the "Skiptrace" tab adds a found contact or address; each lists the account's
// history under its form. It stays open after each save, so that several entries can be made, and
// closes with no result. One save at a time: both tabs' buttons are disabled while either runs.
class FieldDialog : public FormDialog {
    Q_OBJECT

public:
    FieldDialog(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent = nullptr);

protected:
    // Only the saving buttons wait: the fields stay open for the next entry.
    void showBusy(bool busy) override;

private:
    QWidget* visitTab();
    QWidget* skiptraceTab();
    void setRecordMode(bool record);
    void saveVisit();
    void saveSkiptrace();
    void afterSave(QFuture<void> write, std::function<void()> saved);
    void showVisits();
    void showSkiptraces();
    void makeTabDefault(int tab);

    state::ProviderContainer& container_;
    const CollectionAccount account_;
    bool recordMode_ = true;

    QTabWidget* tabs_;
    Chip* recordChip_;
    Chip* scheduleChip_;
    QLineEdit* area_;
    QWidget* recordForm_;
    QWidget* scheduleForm_;
    QComboBox* fieldDisposition_;
    QPlainTextEdit* notes_;
    QCheckBox* signedPtp_;
    DateLine* scheduleDate_;
    QPushButton* saveVisit_;
    QLabel* noVisits_;
    TileListView* visits_;
    QLineEdit* foundContact_;
    QLineEdit* foundAddress_;
    QLineEdit* source_;
    QPushButton* addSkiptrace_;
    QLabel* noSkiptraces_;
    TileListView* skiptraces_;
};

}  // namespace virav
