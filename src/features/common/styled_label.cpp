#include "features/common/styled_label.h"

#include "features/common/theme_roles.h"

#include <QEvent>
#include <QLabel>
#include <QTextDocument>

namespace virav {
namespace {

// Turns selection on when the pointer enters the label or presses on it (a press without an enter,
// as when the label appeared under a resting pointer), then goes: the label keeps the selection.
class SelectOnPointerFilter : public QObject {
public:
    explicit SelectOnPointerFilter(QLabel& label) : QObject(&label), label_(label) { label.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &label_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress)) {
            label_.removeEventFilter(this);
            // Before the press reaches the label, so that this very press starts a selection.
            label_.setTextInteractionFlags(Qt::TextSelectableByMouse);
            deleteLater();
        }
        return false;
    }

private:
    QLabel& label_;
};

QLabel* plainStyledLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

}  // namespace

void showFigure(QLabel& figure, const QString& text)
{
    figure.setText(text);
    figure.setAccessibleDescription(text);
}

QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QLabel* styledLabel(const QString& text, TextRole role, QWidget* parent)
{
    QLabel* label = plainStyledLabel(text, parent);
    setTextRole(*label, role);
    return label;
}

QLabel* styledLabel(const QString& text, TextRole role, TextTone tone, QWidget* parent)
{
    QLabel* label = styledLabel(text, role, parent);
    setTextTone(*label, tone);
    return label;
}

void selectableOnPointer(QLabel& label)
{
    if (label.textInteractionFlags() & Qt::TextSelectableByMouse)
        return;
    new SelectOnPointerFilter(label);
}

}  // namespace virav
