#include "features/auth/brand_pane.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace virav {
namespace {

const QColor kNavy = QColor::fromRgba(0xFF13294B);
const QColor kDeepNavy = QColor::fromRgba(0xFF0C1C34);
const QColor kGold = QColor::fromRgba(0xFFC79A3B);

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
        const QRectF box(22, 22, 64, 76);
        shield.moveTo(box.center().x(), box.top());
        shield.lineTo(box.right(), box.top() + 12);
        shield.lineTo(box.right(), box.top() + 38);
        shield.cubicTo(box.right(), box.top() + 58, box.center().x() + 18, box.bottom() - 6, box.center().x(),
                       box.bottom());
        shield.cubicTo(box.center().x() - 18, box.bottom() - 6, box.left(), box.top() + 58, box.left(), box.top() + 38);
        shield.lineTo(box.left(), box.top() + 12);
        shield.closeSubpath();
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, kNavy.lighter(125));
        fill.setColorAt(1, kDeepNavy);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(shield);

        // The tick climbs from low left to high right: accounts recovered.
        QPen tick(kGold, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        const QPointF points[] = {
            {box.left() + 16, box.top() + 42}, {box.left() + 28, box.top() + 54}, {box.right() - 14, box.top() + 24}};
        painter.drawPolyline(points, 3);

        QFont name = font();
        name.setPixelSize(38);
        name.setWeight(QFont::Black);
        name.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        painter.setFont(name);
        painter.setPen(kNavy);
        painter.drawText(QRectF(100, 24, 160, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ViRAV"));

        QFont small = font();
        small.setPixelSize(10);
        small.setWeight(QFont::DemiBold);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
        painter.setFont(small);
        painter.setPen(kGold.darker(115));
        painter.drawText(QRectF(102, 70, 158, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("COLLECTION"));
        painter.drawText(QRectF(102, 84, 158, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("& RECOVERY"));
    }
};

}  // namespace

BrandPane::BrandPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(28);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("brandCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#brandCard { background: white; border-radius: 18px; }"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->addWidget(new ProductMark(card));
    layout->addWidget(card, 0, Qt::AlignHCenter);

    auto* tagline = new QLabel(QString::fromUtf8(kTagline).toUpper(), this);
    tagline->setObjectName(QStringLiteral("brandTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    QFont spaced = tagline->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    tagline->setFont(spaced);
    tagline->setStyleSheet(QStringLiteral("color: #C79A3B; font-size: 12px; font-weight: 600;"));
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
}

void BrandPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(0xFF1D3A66));
    gradient.setColorAt(0.55, kNavy);
    gradient.setColorAt(1, kDeepNavy);
    painter.fillRect(rect(), gradient);
}

}  // namespace virav
