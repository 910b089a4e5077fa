#include "features/common/dialog_parts.h"

#include "features/common/styled_label.h"

#include <QCheckBox>
#include <QLabel>

namespace virav {

QLabel* themedParagraph(const QString& objectName, const QString& text, TextRole role, TextTone tone, QWidget* parent)
{
    QLabel* label = styledLabel(text, role, tone, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

QCheckBox* themedCheckBox(const QString& objectName, const QString& text, AppTheme::TextStyle style, QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    // Texts are shown as given: an ampersand ("Letter & SMS Templates") is not a shortcut mark.
    auto* box = new QCheckBox(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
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
