#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace virav {

// What a masterlist import is doing while the engine works: reading the file until the first rows
// are saved, then how many of the file's rows are saved. It has no buttons and does not close on
// Esc or from the window's frame: the import runs to its end either way, and finish() closes it.
class ImportProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportProgressDialog(QWidget* parent = nullptr);

    // Rows saved so far of the file's total; a total of 0 means the file is still being read.
    void setProgress(qint64 done, qint64 total);
    // Closes the dialog for good.
    void finish();

    // "Preparing…", or "2,000 of 123,456  (2%)".
    static QString countText(qint64 done, qint64 total);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* phase_;
    QProgressBar* bar_;
    QLabel* count_;
    bool finished_ = false;
};

}  // namespace virav
