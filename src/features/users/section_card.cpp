/*
 * Wraps a content widget in a card frame. Above the content sits a heading row with a section icon
 * tinted in the primary colour and the title beside it. The card takes the content over as a child
 * and uses the title as its accessible name.
 */
#include "features/users/section_card.h"

#include "core/theme/app_theme.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kSectionIconSize = 20;

}  // namespace

SectionCard::SectionCard(LineIcon icon, const QString& title, QWidget* content, QWidget* parent) : QFrame(parent)
{
    setProperty(AppTheme::kCardProperty, true);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    auto* heading = new QHBoxLayout;
    setLayoutSpacing(*heading, Space::Small);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(lineIcon(icon, QColor::fromRgba(AppTheme::light().primary), kSectionIconSize)
                             .pixmap(kSectionIconSize, kSectionIconSize));
    heading->addWidget(iconLabel);
    auto* titleLabel = styledLabel(title, TextRole::SectionHeading, this);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    heading->addWidget(titleLabel, 1);
    layout->addLayout(heading);
    // Reparenting makes the card own the content, so the content is deleted with the card. Stretch
    // 1 lets it take the card's spare height.
    content->setParent(this);
    layout->addWidget(content, 1);
    setAccessibleName(title);
}

}  // namespace virav
