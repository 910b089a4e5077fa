#pragma once

#include "features/common/field_changes.h"

#include <QDateTime>

#include <functional>

class QLabel;
class QToolButton;

namespace virav {

// One date or date-time of a team dialog: the caption, the value as the dialog shows it and a
// "Change" button; the dialog asks the pickers on changeRequested and hands the value back.
class MomentRow : public ValueField {
    Q_OBJECT

public:
    using Format = std::function<QString(const QDateTime&)>;

    MomentRow(const QString& caption, const QString& objectName, Format format, QWidget* parent = nullptr);
    const QDateTime& value() const { return value_; }
    void setValue(const QDateTime& value);
    QString text() const;
    QToolButton& changeButton() const { return *change_; }

signals:
    void changeRequested();

private:
    QString caption_;
    Format format_;
    QDateTime value_;
    QLabel* text_;
    QToolButton* change_;
};

}  // namespace virav
