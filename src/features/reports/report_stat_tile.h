#pragma once

#include "core/collections/report_texts.h"
#include "core/theme/app_theme.h"

#include <QFrame>

class QLabel;

namespace virav {

// One figure of the reports screen: its label in grey over its value, large and bold in the
// figure's colour, on a white bordered card of fixed width.
class ReportStatTile : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 150;  // the least; a long sum widens the tile

    explicit ReportStatTile(const ReportTile& tile, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    TextTone tone() const { return tone_; }

    // The theme's tone of a report colour: navy, green, red, gold or deep purple.
    static TextTone toneOf(quint32 colour);

private:
    QLabel* label_;
    QLabel* value_;
    TextTone tone_;
};

}  // namespace virav
