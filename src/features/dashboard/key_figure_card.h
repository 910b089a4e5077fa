#pragma once

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"

#include <QFrame>

class QLabel;

namespace virav {

class FigureLabel;

// One key figure of the dashboard: an icon on a square tinted with the figure's colour, the value
// large and bold in that colour and its label in grey under it.
class KeyFigureCard : public QFrame {
    Q_OBJECT

public:
    KeyFigureCard(LineIcon icon, TextTone tone, const QString& label, QWidget* parent = nullptr);

    void setValue(const QString& value);
    // The whole figure, also while the card is too narrow to show it whole.
    QString value() const;
    QString label() const;

private:
    FigureLabel* value_;
    QLabel* label_;
};

}  // namespace virav
