#pragma once

#include "core/state/provider.h"

#include <QFuture>
#include <QTime>

#include <memory>
#include <optional>

class QWidget;

namespace virav {

// Where a screen asks the user for a time of day (hours and minutes). The answer arrives later:
// the choice, or none when the user cancelled. Tests put a stand-in in its place.
class TimePickers {
public:
    virtual ~TimePickers() = default;
    virtual QFuture<std::optional<QTime>> pickTime(QWidget* parent, const QTime& initial) = 0;
};

// A small dialog with a time field, "Cancel" and "OK".
class DialogTimePickers final : public TimePickers {
public:
    QFuture<std::optional<QTime>> pickTime(QWidget* parent, const QTime& initial) override;
};

inline const state::Provider<std::shared_ptr<TimePickers>> timePickersProvider{
    "timePickersProvider",
    [](state::Ref&) -> std::shared_ptr<TimePickers> { return std::make_shared<DialogTimePickers>(); }};

}  // namespace virav
