#pragma once

#include <QLabel>

namespace virav {

// The red line under a form field that says what is wrong with it; hidden while nothing is.
class FieldProblem : public QLabel {
    Q_OBJECT

public:
    FieldProblem(const QString& objectName, QWidget* parent = nullptr);
    // Shows the text, or hides when it is empty; true when the field is fine.
    bool show(const QString& problem);
};

}  // namespace virav
