#pragma once

#include "features/common/line_icons.h"

#include <optional>

class QToolButton;
class QWidget;

namespace virav {

// A flat button of navy text, with an icon before it when given: "Pick", "Edit tracker", "Close".
QToolButton* textButton(const QString& text, std::optional<LineIcon> icon, QWidget* parent = nullptr);

// A flat button that is only an icon; its tooltip names it, for the eye and for assistive
// technology.
QToolButton* iconButton(LineIcon icon, const QString& name, quint32 color, int size, QWidget* parent = nullptr);

}  // namespace virav
