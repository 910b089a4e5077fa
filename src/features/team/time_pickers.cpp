/*
 * Asks for a time of day without blocking. pickTime builds a small dialog, opens it window-modal
 * and returns a future straight away. Later, the dialog's finished signal fills a shared promise
 * with the chosen time, or with none, and schedules the dialog for deletion.
 */
#include "features/team/time_pickers.h"

#include "features/common/theme_roles.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPromise>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace virav {

QFuture<std::optional<QTime>> DialogTimePickers::pickTime(QWidget* parent, const QTime& initial)
{
    // The promise is held by a shared pointer so the finished lambda keeps it alive after pickTime
    // has returned. start() marks the future as running before any caller waits on it.
    auto promise = std::make_shared<QPromise<std::optional<QTime>>>();
    promise->start();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    dialog->setWindowTitle(QObject::tr("Choose a time"));
    auto* field = new QTimeEdit(initial, dialog);
    field->setObjectName(QStringLiteral("timePickerField"));
    field->setDisplayFormat(QStringLiteral("h:mm AP"));
    field->setAccessibleName(QObject::tr("Time"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QObject::tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QObject::tr("Cancel"));
    auto* layout = new QVBoxLayout(dialog);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(field);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The promise is told once, whatever closes the dialog; an unanswered promise ends as none.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, field, promise](int result) {
        // Only OK gives Accepted. Cancel, Escape or closing the window all end as Rejected and
        // give none.
        promise->addResult(result == QDialog::Accepted ? std::optional<QTime>(field->time()) : std::nullopt);
        promise->finish();
        dialog->deleteLater();
    });
    dialog->open();
    field->setFocus();
    return promise->future();
}

}  // namespace virav
