/*
 * Shows the progress of a masterlist import or of clearing every account, with a phase line, a
 * wait hint, a bar and a count line. setProgress and setRemoving choose the phase text and both
 * pass through showPhase. showPhase switches the bar between a busy indicator (total ≤ 0) and a
 * per-mille value, then refreshes the count and the bar's accessible texts. Closing is blocked
 * until finish() sets finished_: before that, reject() and closeEvent do nothing, so neither Esc
 * nor the frame can close it.
 */
#include "features/collections/workspace/import_progress_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/dialog_parts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace virav {
namespace {

// The bar's range is an int: row counts are scaled to per mille of the total.
constexpr int kBarSteps = 1000;

}  // namespace

ImportProgressDialog::ImportProgressDialog(QWidget* parent, Purpose purpose) : QDialog(parent)
{
    const bool clearing = purpose == Purpose::Clearing;
    setObjectName(QStringLiteral("ImportProgressDialog"));
    setWindowTitle(clearing ? tr("Clearing All Accounts") : tr("Importing Masterlist"));
    setModal(true);
    // Keeps the title bar but drops its close button, alongside the blocking of reject and
    // closeEvent below.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);

    phase_ = themedParagraph(QStringLiteral("phaseText"), {}, TextRole::Body, TextTone::Caption, this);
    QLabel* hint = themedParagraph(QStringLiteral("waitHint"),
                                   clearing ? tr("A large portfolio may take a moment. Please wait.")
                                            : tr("Large files (100k+ rows) may take a moment. Please wait."),
                                   TextRole::Caption, TextTone::Hint, this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(380);
    count_ = themedParagraph(QStringLiteral("countText"), {}, TextRole::BodyStrong, TextTone::Ink, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(phase_);
    layout->addWidget(hint);
    layout->addSpacing(6);
    layout->addWidget(bar_);
    layout->addWidget(count_);
    // Starts in the busy state with "Preparing…" before any report arrives.
    if (clearing)
        setRemoving(0, 0);
    else
        setProgress(0, 0);
}

void ImportProgressDialog::setProgress(qint64 done, qint64 total)
{
    // A total of 0 or less means the row count is not known yet, so the reading phase is shown;
    // any positive total switches to the saving phase.
    showPhase(total <= 0 ? tr("Reading & parsing the file\u2026") : tr("Saving accounts to the database\u2026"), done,
              total);
}

void ImportProgressDialog::setRemoving(qint64 done, qint64 total)
{
    showPhase(tr("Removing the existing accounts and their history\u2026"), done, total);
}

void ImportProgressDialog::showPhase(const QString& phase, qint64 done, qint64 total)
{
    phase_->setText(phase);
    if (total <= 0) {
        bar_->setRange(0, 0);  // moving, without a value
    } else {
        bar_->setRange(0, kBarSteps);
        // Example: 2,000 done of 123,456 gives 2,000 × 1000 / 123,456 = 16 per mille. The product
        // is formed in qint64, and the clamp keeps the value within 0–1000 if done is negative or
        // exceeds total.
        bar_->setValue(int(std::clamp<qint64>(done * kBarSteps / total, 0, kBarSteps)));
    }
    count_->setText(countText(done, total));
    // Progress comes many times a second, mostly with the same words: a reader is told of a new
    // name or description only, not of each report.
    if (bar_->accessibleName() != phase_->text())
        bar_->setAccessibleName(phase_->text());
    if (bar_->accessibleDescription() != count_->text())
        bar_->setAccessibleDescription(count_->text());
}

void ImportProgressDialog::finish()
{
    // Once set, later reject() calls and close events reach QDialog instead of being swallowed.
    finished_ = true;
    accept();
}

QString ImportProgressDialog::countText(qint64 done, qint64 total)
{
    if (total <= 0)
        return tr("Preparing\u2026");
    // The English locale groups with commas whatever the system locale is, e.g. 123456 becomes
    // "123,456".
    const QLocale grouped(QLocale::English);
    // Rounds to the nearest percent: 2,000 of 123,456 is 1.62%, shown as 2.
    const auto percent = qint64(std::llround(100.0 * double(done) / double(total)));
    return QStringLiteral("%1 of %2  (%3%)").arg(grouped.toString(done), grouped.toString(total)).arg(percent);
}

void ImportProgressDialog::reject()
{
    // Before finish(), Esc lands here and is swallowed.
    if (finished_)
        QDialog::reject();
}

void ImportProgressDialog::closeEvent(QCloseEvent* event)
{
    if (finished_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

}  // namespace virav
