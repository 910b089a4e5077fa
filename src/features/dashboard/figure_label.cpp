#include "features/dashboard/figure_label.h"

#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <algorithm>
#include <array>

namespace virav {
namespace {

// From the figure's own type down to the smallest bold one: a billion pesos in a card of the
// smallest window reads better small than cut.
constexpr std::array kFigureRoles{TextRole::Figure, TextRole::HeadingStrong, TextRole::BodyStrong,
                                  TextRole::CaptionStrong};

}  // namespace

FigureLabel::FigureLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextRole(*this, role_);
}

void FigureLabel::setFigure(const QString& figure)
{
    figure_ = figure;
    setToolTip(plainToolTip(figure));
    setAccessibleDescription(figure);
    fit();
    updateGeometry();
}

QSize FigureLabel::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth(), QLabel::minimumSizeHint().height()};
}

QSize FigureLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {QFontMetrics(fontOf(TextRole::Figure)).horizontalAdvance(figure_) + margins.left() + margins.right() +
                2 * margin(),
            QLabel::sizeHint().height()};
}

void FigureLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

// The style sheet sizes the label by its text role; the family is the label's own.
QFont FigureLabel::fontOf(TextRole role) const
{
    const AppTheme::TextStyle style = AppTheme::light().textStyle(role);
    QFont font = this->font();
    font.setPixelSize(style.size);
    font.setWeight(QFont::Weight(style.weight));
    return font;
}

void FigureLabel::fit()
{
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    const auto fitting = std::find_if(kFigureRoles.begin(), kFigureRoles.end(), [this, room](TextRole role) {
        return QFontMetrics(fontOf(role)).horizontalAdvance(figure_) <= room;
    });
    role_ = fitting != kFigureRoles.end() ? *fitting : kFigureRoles.back();
    setTextRole(*this, role_);
    setText(fitting != kFigureRoles.end() ? figure_
                                          : QFontMetrics(fontOf(role_)).elidedText(figure_, Qt::ElideRight, room));
}

}  // namespace virav
