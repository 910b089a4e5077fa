#include "features/common/dialog_parts.h"

#include <QCheckBox>
#include <QLabel>

namespace virav {

QLabel* themedParagraph(const QString& objectName, const QString& text, quint32 color, AppTheme::TextStyle style,
                        QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; %2").arg(AppTheme::css(color), AppTheme::css(style)));
    return label;
}

QCheckBox* themedCheckBox(const QString& objectName, const QString& text, AppTheme::TextStyle style, QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    // The ring's width of border is always there, so nothing moves when the focus comes; the box
    // keeps its own width, so the ring hugs it.
    box->setStyleSheet(QStringLiteral("QCheckBox { %1 border: %2px solid transparent; border-radius: 4px;"
                                      " padding: 1px 3px; }"
                                      " QCheckBox:focus { border-color: %3; }")
                           .arg(AppTheme::css(style))
                           .arg(AppTheme::kFocusRingWidth)
                           .arg(AppTheme::css(theme.focusRing())));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

}  // namespace virav
