#include "features/common/dialog_parts.h"

#include "features/common/pill.h"
#include "features/common/styled_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace virav {
namespace {

// A check box whose text, when the box is narrower than the text, ends in "…" and shows whole in
// its tooltip, instead of being cut mid-letter or widening its dialog: a name in a list of names.
// The text itself stays whole, for assistive technology and for whoever reads it.
class DialogPartsElidingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    QSize minimumSizeHint() const override
    {
        const QSize whole = sizeHint();
        return {std::min(whole.width(), whole.height() + kLeastTextWidth), whole.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
        option.text = option.fontMetrics.elidedText(text(), Qt::ElideRight, room);
        painter.drawControl(QStyle::CE_CheckBox, option);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QCheckBox::resizeEvent(event);
        setToolTip(width() < sizeHint().width() ? plainToolTip(text()) : QString());
    }

private:
    static constexpr int kLeastTextWidth = 60;
};

}  // namespace

QLabel* themedParagraph(const QString& objectName, const QString& text, TextRole role, TextTone tone, QWidget* parent)
{
    QLabel* label = styledLabel(text, role, tone, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

QCheckBox* themedCheckBox(const QString& objectName, const QString& text, AppTheme::TextStyle style, QWidget* parent)
{
    // Texts are shown as given: an ampersand ("Letter & SMS Templates") is not a shortcut mark.
    auto* box = new DialogPartsElidingCheckBox(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    box->setObjectName(objectName);
    box->setFont(themeFont(style));
    box->setProperty(AppTheme::kRingedProperty, true);
    // The box keeps its own width, so the theme's focus ring hugs it.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

}  // namespace virav
