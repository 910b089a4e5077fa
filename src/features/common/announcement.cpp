#include "features/common/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace virav {
namespace {

constexpr char kReadAsAlert[] = "viravReadAsAlert";

// An alert named by its text, with no parts of its own: the text inside it would otherwise be read
// a second time after its name.
class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        const auto* label = qobject_cast<const QLabel*>(widget());
        if (!label)
            return {};
        return label->textFormat() == Qt::PlainText ? label->text()
                                                    : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* alertAccessible(const QString& className, QObject* object)
{
    // Asked first by the object's own class: one whose class has gone (being destroyed) is left to Qt.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (!object->property(kReadAsAlert).toBool())
        return nullptr;
    return new AlertAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void readAsAlert(QWidget& widget)
{
    static const bool installed = (QAccessible::installFactory(&alertAccessible), true);
    Q_UNUSED(installed);
    widget.setProperty(kReadAsAlert, true);
}

void announce(QWidget& widget)
{
    if (!widget.isVisible())
        return;
    // A reader speaks an alert when it appears. Qt's bridge on Linux passes on an alert's showing,
    // and not the Alert event (which other platforms' bridges do pass on): both are raised, as if
    // it appeared anew with its new text.
    QAccessibleEvent name(&widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent shown(&widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent alert(&widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace virav
