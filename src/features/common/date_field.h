#pragma once

#include "features/common/field_changes.h"

#include <QDateTime>

#include <optional>

class QPushButton;
class QToolButton;

namespace virav {

// A date shown like a text field ("MMM d, y", or the empty text) that opens the date picker when
// clicked; the owner opens it on pickRequested and hands the day back with setDate. Where the date
// may be cleared, a small clear button (×) stands beside it while one is set. Assistive technology
// reads the button as its caption with the date ("Date: Mar 1, 2026"); a caption given the field by
// fieldCaption is its caption.
class DateField : public ValueField {
    Q_OBJECT

public:
    DateField(const QString& emptyText, bool clearable, QWidget* parent = nullptr);

    const std::optional<QDateTime>& date() const { return date_; }
    void setDate(const std::optional<QDateTime>& date);
    QString text() const;
    void setCaption(const QString& caption);
    QPushButton& field() const { return *field_; }

signals:
    void pickRequested();

private:
    void display();

    QString emptyText_;
    QString caption_;
    std::optional<QDateTime> date_;
    QPushButton* field_;
    QToolButton* clear_ = nullptr;
};

}  // namespace virav
