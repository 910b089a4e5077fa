#include "features/common/styled_label.h"

#include <QLabel>

namespace virav {

QString textStyleSheet(quint32 color, AppTheme::TextStyle style)
{
    return QStringLiteral("color: %1; %2").arg(AppTheme::css(color), AppTheme::css(style));
}

QLabel* styledLabel(const QString& text, quint32 color, AppTheme::TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(textStyleSheet(color, style));
    return label;
}

}  // namespace virav
