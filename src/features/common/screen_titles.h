#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace virav {

// A screen's title over its subtitle, as every screen heads its page: the title and the subtitle
// carry the object names "title" and "subtitle", and the subtitle wraps.
struct ScreenTitles {
    QVBoxLayout* layout;
    QLabel* title;
    QLabel* subtitle;
};

ScreenTitles makeScreenTitles(const QString& title, const QString& subtitle, QWidget* parent);

}  // namespace virav
