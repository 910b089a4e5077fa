#include "features/common/dialog_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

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

QPushButton* addDialogButtons(QDialog& dialog, QBoxLayout& layout, const QString& primaryText,
                              const QString& primaryName)
{
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    cancel->setAutoDefault(false);
    auto* primary = new QPushButton(primaryText, &dialog);
    primary->setObjectName(primaryName);
    primary->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(primary, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(primary);
    layout.addLayout(row);
    return primary;
}

}  // namespace virav
