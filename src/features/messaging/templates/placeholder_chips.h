#pragma once

#include <QWidget>

namespace virav {

// The mail-merge placeholders a template can carry, one chip each, wrapping as the row narrows.
// A chip does not take the focus from the body on a click, so the caret and selection there stay
// where the placeholder goes.
class PlaceholderChips : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderChips(QWidget* parent = nullptr);

signals:
    void placeholderChosen(const QString& placeholder);
};

}  // namespace virav
