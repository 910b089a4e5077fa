#pragma once

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"

#include <QStringView>

namespace virav {

// How an event kind is marked on the calendar: its colour (dots, chips, tiles) and its icon.
struct EventKindLook {
    quint32 color;
    LineIcon icon;

    static EventKindLook of(QStringView kind, const AppTheme& theme);
};

}  // namespace virav
