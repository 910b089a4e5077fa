/*
 * Paints the sign-in page's branding: a diagonal three-stop gradient fills the whole pane, and a
 * centred column holds a card with a code-drawn mark above an uppercased, letter-spaced tagline.
 * Every colour is read from the light theme, whatever theme is active. The mark widget draws a
 * shield path, a tick and two lines of text at fixed coordinates inside its fixed 260×120 size.
 */
#include "features/auth/brand_pane.h"

#include "core/theme/app_theme.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace virav {
namespace {

// Takes a pointer to a quint32 member of AppTheme and reads that ARGB value from the light theme,
// so &AppTheme::primary gives the light primary as a QColor.
QColor brandColor(quint32 AppTheme::*color)
{
    return QColor::fromRgba(AppTheme::light().*color);
}

// The product mark drawn in code: a navy shield holding a gold upward tick, beside the name.
// Sized for a 260-wide card.
class ProductMark : public QWidget {
public:
    explicit ProductMark(QWidget* parent) : QWidget(parent) { setFixedSize(260, 120); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);

        QPainterPath shield;
        // The box spans x 22–86 and y 22–98, which leaves the name text, starting at x 100, clear
        // of the shield.
        const QRectF box(22, 22, 64, 76);
        // Apex at the top centre (54,22). The sides drop 12 px to the shoulders, run straight to y
        // 60, then two mirrored cubics meet at the bottom point (54,98).
        shield.moveTo(box.center().x(), box.top());
        shield.lineTo(box.right(), box.top() + 12);
        shield.lineTo(box.right(), box.top() + 38);
        shield.cubicTo(box.right(), box.top() + 58, box.center().x() + 18, box.bottom() - 6, box.center().x(),
                       box.bottom());
        shield.cubicTo(box.center().x() - 18, box.bottom() - 6, box.left(), box.top() + 58, box.left(), box.top() + 38);
        shield.lineTo(box.left(), box.top() + 12);
        shield.closeSubpath();
        // The gradient runs across the shield's box from top-left to bottom-right, from primary
        // lightened to 125% down to primaryDeep.
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, brandColor(&AppTheme::primary).lighter(125));
        fill.setColorAt(1, brandColor(&AppTheme::primaryDeep));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(shield);

        // The tick climbs from low left to high right: accounts recovered.
        const QColor gold = brandColor(&AppTheme::secondary);
        // A 7 px pen with round caps and joins keeps the tick's ends and its bend rounded.
        QPen tick(gold, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        // With the box above, the tick runs through (38,64), (50,76) and (72,46): a short stroke
        // down, then a long one up to the right.
        const QPointF points[] = {
            {box.left() + 16, box.top() + 42}, {box.left() + 28, box.top() + 54}, {box.right() - 14, box.top() + 24}};
        painter.drawPolyline(points, 3);

        // The fonts start from the widget's own font, so the family follows it, while the pixel
        // sizes stay fixed to fit the fixed layout.
        QFont name = font();
        name.setPixelSize(38);
        name.setWeight(QFont::Black);
        name.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        painter.setFont(name);
        painter.setPen(brandColor(&AppTheme::primary));
        // The rectangle runs from x 100 to 260, the widget's right edge, so a wider name would be
        // clipped.
        painter.drawText(QRectF(100, 24, 160, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ViRAV"));

        QFont small = font();
        small.setPixelSize(10);
        small.setWeight(QFont::DemiBold);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
        painter.setFont(small);
        painter.setPen(gold.darker(115));
        // The two caption lines sit 14 px apart, at y 70 and 84, under the name.
        painter.drawText(QRectF(102, 70, 158, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("COLLECTION"));
        painter.drawText(QRectF(102, 84, 158, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("& RECOVERY"));
    }
};

}  // namespace

// Stacks the mark's card and the tagline in a vertical layout that centres them, 28 px apart.
BrandPane::BrandPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(28);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("brandCard"));
    setSurface(*card, Surface::BrandCard);
    auto* cardLayout = new QVBoxLayout(card);
    // The card keeps XLarge side margins and 18 px top and bottom around the fixed-size mark.
    cardLayout->setContentsMargins(space(Space::XLarge), 18, space(Space::XLarge), 18);
    cardLayout->addWidget(new ProductMark(card));
    layout->addWidget(card, 0, Qt::AlignHCenter);

    // The tagline is shown in capitals with 3 px of spacing added between letters.
    auto* tagline = styledLabel(QString::fromUtf8(kTagline).toUpper(), TextRole::CaptionStrong, TextTone::Accent, this);
    tagline->setObjectName(QStringLiteral("brandTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    QFont spaced = tagline->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    tagline->setFont(spaced);
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
}

// Only the background is painted here; the card and tagline are child widgets drawn over it.
void BrandPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, brandColor(&AppTheme::primaryLight));
    // The middle stop sits at 0.55, so the lighter part of the gradient covers a little more than
    // half the diagonal.
    gradient.setColorAt(0.55, brandColor(&AppTheme::primary));
    gradient.setColorAt(1, brandColor(&AppTheme::primaryDeep));
    painter.fillRect(rect(), gradient);
}

}  // namespace virav
