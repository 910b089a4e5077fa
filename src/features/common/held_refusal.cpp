/*
 * Holds one refusal at a time for a form. hold() saves the field's own accessible description and
 * puts the refusal in its place, and on its first call connects to every child widget of the form
 * so that any change calls release(). release() drops those connections and gives the description
 * back.
 */
#include "features/common/held_refusal.h"

#include "features/common/field_changes.h"
#include "features/common/line_under_field.h"
#include "features/common/message_bar.h"

#include <QWidget>

#include <utility>

namespace virav {

HeldRefusal::HeldRefusal(QWidget& form, MessageBar& bar, QObject* parent) : QObject(parent), form_(form), bar_(bar)
{}

HeldRefusal::~HeldRefusal()
{
    // Without this a change after destruction would still call release().
    for (const QMetaObject::Connection& connection : watching_)
        disconnect(connection);
}

void HeldRefusal::hold(const QString& text, QWidget* field, std::optional<TextTone> lineTone)
{
    // A newer refusal takes the place of the one held.
    line_.reset();
    // Moving to another field gives the old one its description back. On the same field the saved
    // description is kept, since the field's current one is the old refusal.
    if (held_ && field_ && field_ != field)
        field_->setAccessibleDescription(fieldDescription_);
    if (!held_ || field_ != field)
        fieldDescription_ = field ? field->accessibleDescription() : QString();
    held_ = true;
    text_ = text;
    field_ = field;
    bar_.hold();
    if (field && lineTone)
        line_ = std::make_unique<LineUnderField>(*field, text, *lineTone);
    if (field)
        field->setAccessibleDescription(text);
    // Connections are made once and reused by later holds; only widgets present at the first hold
    // are watched.
    if (!watching_.isEmpty())
        return;
    for (QWidget* each : form_.findChildren<QWidget*>())
        watching_ += followChanges(*each, *this, [this] { release(); });
}

void HeldRefusal::release()
{
    for (const QMetaObject::Connection& connection : watching_)
        disconnect(connection);
    watching_.clear();
    // With nothing held, releasing only drops the connections.
    if (!std::exchange(held_, false))
        return;
    line_.reset();
    // Restored only if nothing else has replaced the refusal's description.
    if (field_ && field_->accessibleDescription() == text_)
        field_->setAccessibleDescription(fieldDescription_);
    // Only the refusal goes: a newer message in the bar stays.
    if (bar_.text() == text_)
        bar_.hide();
    field_.clear();
}

}  // namespace virav
