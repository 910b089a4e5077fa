#pragma once

#include "features/common/line_icons.h"

#include <QString>
#include <QWidget>

namespace virav {

// The page of a section whose screen is not built yet: its icon, its title and when it is due.
class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    PlaceholderScreen(const QString& title, LineIcon icon, const QString& scheduleText, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    LineIcon icon() const { return icon_; }
    const QString& scheduleText() const { return scheduleText_; }

private:
    QString title_;
    LineIcon icon_;
    QString scheduleText_;
};

}  // namespace virav
