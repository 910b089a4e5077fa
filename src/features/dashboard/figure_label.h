#pragma once

#include "core/theme/app_theme.h"

#include <QLabel>

namespace virav {

// A key figure on one line. It keeps the figure's large type while the figure fits, steps down to
// the theme's smaller bold types when the card is narrow, and only when even the smallest is too
// wide cuts it with "…", the whole figure then in its tooltip and accessible description. Any width
// will do, so cards that share a row stay equal whatever their figures.
class FigureLabel : public QLabel {
    Q_OBJECT

public:
    explicit FigureLabel(QWidget* parent = nullptr);

    void setFigure(const QString& figure);
    const QString& figure() const { return figure_; }
    // The type the figure is shown in at the label's width.
    TextRole shownRole() const { return role_; }

    QSize minimumSizeHint() const override;
    // As wide as the whole figure in the large type: a row with room shows it so.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont fontOf(TextRole role) const;
    void fit();

    QString figure_;
    TextRole role_ = TextRole::Figure;
};

}  // namespace virav
