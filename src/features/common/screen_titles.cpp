/*
 * Builds the heading every screen puts on its page: a vertical layout with tight spacing holding a
 * title label over a wrapping subtitle label, each styled by its own theme text role.
 */
#include "features/common/screen_titles.h"

#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {

ScreenTitles makeScreenTitles(const QString& title, const QString& subtitle, QWidget* parent)
{
    // The layout gets no parent here; it is owned only once the caller adds it to a layout or sets
    // it on a widget.
    ScreenTitles titles{new QVBoxLayout, styledLabel(title, TextRole::Title, parent),
                        styledLabel(subtitle, TextRole::Subtitle, parent)};
    setLayoutSpacing(*titles.layout, Space::Tight);
    titles.title->setObjectName(QStringLiteral("title"));
    titles.subtitle->setObjectName(QStringLiteral("subtitle"));
    titles.subtitle->setWordWrap(true);
    titles.layout->addWidget(titles.title);
    titles.layout->addWidget(titles.subtitle);
    return titles;
}

}  // namespace virav
