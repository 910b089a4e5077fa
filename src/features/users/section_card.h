#pragma once

#include "features/common/line_icons.h"

#include <QFrame>

namespace virav {

// A white card with an icon and a bold title over its content.
class SectionCard : public QFrame {
    Q_OBJECT

public:
    SectionCard(LineIcon icon, const QString& title, QWidget* content, QWidget* parent = nullptr);
};

}  // namespace virav
