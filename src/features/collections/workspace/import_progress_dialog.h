#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace virav {

// What a masterlist import is doing while the engine works: reading the file until the first rows
// are saved (a replacing import first removes the existing accounts), then how many of the file's
// rows are saved. Clearing every account shows the removal alone. It has no buttons and does not
// close on Esc or from the window's frame: the work runs to its end either way, and finish() closes
// it.
class ImportProgressDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { Import, Clearing };

    explicit ImportProgressDialog(QWidget* parent = nullptr, Purpose purpose = Purpose::Import);

    // Rows saved so far of the file's total; a total of 0 means the file is still being read.
    void setProgress(qint64 done, qint64 total);
    // Rows of the existing accounts and their history marked deleted so far, of all to mark.
    void setRemoving(qint64 done, qint64 total);
    // Closes the dialog for good.
    void finish();

    // "Preparing…", or "2,000 of 123,456  (2%)".
    static QString countText(qint64 done, qint64 total);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPhase(const QString& phase, qint64 done, qint64 total);

    QLabel* phase_;
    QProgressBar* bar_;
    QLabel* count_;
    bool finished_ = false;
};

}  // namespace virav
