#pragma once

#include "core/theme/app_theme.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace virav {

class LineUnderField;
class MessageBar;

// What a form could not take, held until the user next changes one of its fields: the message bar
// keeps it in view, a line under the field at fault shows it where the eye is, and it is that
// field's accessible description, so a screen reader tells it with the field for as long as it
// stands. The next change anywhere in the form lets it go, and the field gets its own description
// back.
class HeldRefusal : public QObject {
    Q_OBJECT

public:
    // `form`: the widget whose fields are watched for the next change.
    HeldRefusal(QWidget& form, MessageBar& bar, QObject* parent);
    ~HeldRefusal() override;

    // Holds the text the bar shows now, told with `field` (which may be null), and shown under it
    // in `lineTone` (none: in the bar only).
    void hold(const QString& text, QWidget* field, std::optional<TextTone> lineTone);
    // Lets the refusal go: the bar hides and the field gets its own description back.
    void release();

    bool isHeld() const { return held_; }

private:
    QWidget& form_;
    MessageBar& bar_;
    bool held_ = false;
    QString text_;
    QPointer<QWidget> field_;
    QString fieldDescription_;
    std::unique_ptr<LineUnderField> line_;
    QList<QMetaObject::Connection> watching_;
};

}  // namespace virav
