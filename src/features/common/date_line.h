#pragma once

#include "features/common/field_changes.h"

#include <QDateTime>

#include <optional>

class QLabel;
class QToolButton;

namespace virav {

// One optional date on a form: the empty text in grey while there is none, then "<prefix>: <date>"
// in ink ("MMM d, y"); a clear button (×) when the line may be cleared; last a text button with a
// calendar icon, "Pick" (or "Change" once a date is set, where the line says so). Assistive
// technology reads the buttons with the date they act on ("Change PTP date"): several on one form
// would otherwise all be "Pick". The owner opens the picker on pickRequested and hands the day
// back with setDate.
class DateLine : public ValueField {
    Q_OBJECT

public:
    struct Texts {
        QString empty;   // shown while no date is set
        QString prefix;  // put before ": " and the date
        bool clearable = false;
        bool changeCaption = false;  // "Change" instead of "Pick" once a date is set
        QString field = {};          // the date, as the buttons are read with it ("PTP date")
    };

    explicit DateLine(Texts texts, QWidget* parent = nullptr);

    const std::optional<QDateTime>& date() const { return date_; }
    void setDate(const std::optional<QDateTime>& date);

    QString text() const;
    QToolButton& pickButton() const { return *pick_; }

signals:
    void pickRequested();
    void dateChanged(const std::optional<QDateTime>& date);

private:
    void display();

    Texts texts_;
    std::optional<QDateTime> date_;
    QLabel* label_;
    QToolButton* clear_ = nullptr;
    QToolButton* pick_;
};

}  // namespace virav
