#pragma once

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"

#include <QStringView>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace virav {

// The colour of a DPD bucket in the collection charts: the oldest buckets redden step by step.
quint32 chartBucketColor(QStringView bucket, const AppTheme& theme);
// The colour of an account status in the collection charts.
quint32 chartStatusColor(QStringView status, const AppTheme& theme);

// A white card with its title in bold above its content; the content goes into the returned
// layout.
struct TitledCard {
    QFrame* card;
    QVBoxLayout* content;
};
TitledCard titledCard(const QString& title, const QString& objectName, QWidget* parent = nullptr);

// An icon on a rounded square tinted with its colour.
QLabel* tintedIcon(LineIcon icon, quint32 color, int side, QWidget* parent = nullptr);

}  // namespace virav
