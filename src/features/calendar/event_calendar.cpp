/*
 * Draws and describes the calendar page's month grid on top of QCalendarWidget. setDays stores the
 * day data, rebuilds the tooltips for the shown month and its two neighbours through describeDays,
 * then repaints; setToday only repaints. paintCell draws every cell itself from days_ and today_:
 * a filled circle for the selected day or today, the day number, then one dot per kind that
 * days_.dots returns. dayWords, handed to readDaysInFull, and dayText build their text from the
 * same dayLines as the tooltips, so spoken, shown and hovered text agree.
 */
#include "features/calendar/event_calendar.h"

#include "core/theme/app_theme.h"
#include "features/calendar/event_kind_look.h"
#include "features/common/month_arrows.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QPainter>
#include <QTextCharFormat>

namespace virav {
namespace {

constexpr int kTodayOpacityPercent = 55;
constexpr int kDayCircleDiameter = 30;
constexpr int kDayDotDiameter = 5;
constexpr int kDayDotGap = 3;
constexpr int kDotsBottomMargin = 4;
// Goes between the date, the count and each event line, in tooltips and spoken text alike.
constexpr QStringView kPartSeparator = u"; ";

}  // namespace

EventCalendar::EventCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setFirstDayOfWeek(Qt::Sunday);
    // Days outside this range cannot be shown or selected, so the month arrows stop at its ends.
    setMinimumDate(QDate(2020, 1, 1));
    setMaximumDate(QDate(2100, 12, 31));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The date texts below also use English, so day names and dates never follow the system
    // language.
    setLocale(QLocale(QLocale::English));
    // Weekends keep the ink of the other days: red here would read as "overdue".
    QTextCharFormat plain;
    plain.setForeground(QColor::fromRgba(AppTheme::light().ink));
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    setAccessibleName(tr("Month"));
    themeMonthArrows(*this);
    // The callback captures this, so it reads days_ as it is when assistive technology asks, not
    // as it was at construction.
    readDaysInFull(*this, tr("Month"), [this](QDate day) { return dayWords(day); });
}

void EventCalendar::setToday(QDate today)
{
    today_ = today;
    // Tooltips depend on days_ and not on today_, so only the cells need repainting.
    updateCells();
}

void EventCalendar::setDays(const CalendarDays& days)
{
    days_ = days;
    // describeDays first clears the tooltips it set before, so a day that has lost all its events
    // shows no stale tooltip.
    describeDays();
    updateCells();
}

QString EventCalendar::dayText(QDate day) const
{
    return describedDay(day, days_.dayLines(day));
}

DayWords EventCalendar::dayWords(QDate day) const
{
    const QStringList lines = days_.dayLines(day);
    // For a day with two lines the name ends "; 2 events" and the description is the two lines
    // joined by the separator; a day with none says "no events" and has an empty description.
    const QString count = lines.isEmpty()     ? tr("no events")
                          : lines.size() == 1 ? tr("1 event")
                                              : tr("%1 events").arg(lines.size());
    QString name = QLocale(QLocale::English).toString(day, QStringLiteral("dddd, MMM d, yyyy"));
    name.append(kPartSeparator).append(count);
    return {.name = name, .description = lines.join(kPartSeparator)};
}

QString EventCalendar::describedDay(QDate day, const QStringList& lines) const
{
    return describedDay(day, lines.size(), lines.join(kPartSeparator));
}

// Unlike dayWords, a day without events gives the date alone, with no count.
QString EventCalendar::describedDay(QDate day, qsizetype count, const QString& joinedLines) const
{
    QString text = QLocale(QLocale::English).toString(day, QStringLiteral("dddd, MMM d, yyyy"));
    if (count == 0)
        return text;
    const QString events = count == 1 ? tr("1 event") : tr("%1 events").arg(count);
    // Reserving once avoids regrowing the text as a long joinedLines is appended; two separators
    // go between date, count and lines.
    text.reserve(text.size() + events.size() + joinedLines.size() + 2 * kPartSeparator.size());
    text.append(kPartSeparator).append(events).append(kPartSeparator).append(joinedLines);
    return text;
}

void EventCalendar::describeDays()
{
    // The days of the grid's page and its neighbours carry their events in their tooltips.
    for (const QDate& day : std::as_const(described_))
        setDateTextFormat(day, QTextCharFormat());
    described_.clear();
    // The window runs from the 1st of the month before the shown one up to, but not including, the
    // 1st of the month three months later: for a shown month m, the days of m−1, m and m+1.
    const QDate first = QDate(yearShown(), monthShown(), 1).addMonths(-1);
    const QDate last = first.addMonths(3);
    // A busy day holds hundreds of events: their lines are joined straight into one text rather
    // than made one by one and joined after.
    QString lines;
    for (QDate day = first; day < last; day = day.addDays(1)) {
        // Emptied rather than made anew, so the same buffer is reused from day to day.
        lines.resize(0);
        // appendDayLines writes the day's lines into lines, separated by kPartSeparator, and
        // returns how many it wrote; a day with none is skipped and keeps the default format.
        const qsizetype count = days_.appendDayLines(day, kPartSeparator, lines);
        if (count == 0)
            continue;
        QTextCharFormat format;
        // Account names and notes are text: a name that looks like markup must not become markup.
        format.setToolTip(plainToolTip(describedDay(day, count, lines)));
        setDateTextFormat(day, format);
        // Recorded so the next describeDays resets exactly these days.
        described_ << day;
    }
}

void EventCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const AppTheme& theme = AppTheme::light();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, QColor::fromRgba(theme.surface));

    // The circle shrinks to fit small cells, leaving 1 px each side and room below for a dot plus
    // 6 px: in a 40×36 cell the diameter is min(30, 38, 25) = 25.
    const int diameter = std::min({kDayCircleDiameter, rect.width() - 2, rect.height() - kDayDotDiameter - 6});
    // Centred across the cell; vertically the circle and the dot row are centred together, never
    // closer than 1 px to the top. For the 36 px cell with diameter 25: (36 − 25 − 5 − 4) / 2 = 1.
    const QRectF circle(rect.center().x() - diameter / 2.0 + 0.5,
                        rect.top() +
                            std::max(1.0, (rect.height() - diameter - kDayDotDiameter - kDotsBottomMargin) / 2.0),
                        diameter, diameter);
    const bool selected = date == selectedDate();
    // Days of the neighbouring months that fill the page take the hint ink.
    QColor textColor = QColor::fromRgba(date.month() == monthShown() ? theme.ink : theme.hintInk);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(theme.primary));
        painter->drawEllipse(circle);
        textColor = QColor::fromRgba(theme.onDark);
        const auto* view = findChild<QAbstractItemView*>();
        // The focus ring is drawn only while the calendar's inner item view has the keyboard
        // focus.
        if (view && view->hasFocus()) {
            painter->setPen(QPen(QColor::fromRgba(theme.focusRing()), AppTheme::kFocusRingWidth));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(circle.adjusted(-2, -2, 2, 2));
        }
    } else if (date == today_) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(AppTheme::tint(theme.secondary, kTodayOpacityPercent)));
        painter->drawEllipse(circle);
    }
    painter->setPen(textColor);
    painter->setFont(themeFont(selected || date == today_ ? theme.captionBold : theme.caption));
    painter->drawText(circle, Qt::AlignCenter, QString::number(date.day()));

    const QStringList dots = days_.dots(date);
    if (!dots.isEmpty()) {
        // The dots are centred as one row: three dots span 3×5 + 2×3 = 21 px, so the first starts
        // 10.5 px left of the centre, plus the half-pixel offset.
        const qreal width = dots.size() * kDayDotDiameter + (dots.size() - 1) * kDayDotGap;
        qreal x = rect.center().x() - width / 2.0 + 0.5;
        // Dots sit 2 px under the circle unless that would cross the bottom margin, in which case
        // they rise to it.
        const qreal y = std::min(circle.bottom() + 2.0, qreal(rect.bottom() - kDotsBottomMargin - kDayDotDiameter));
        painter->setPen(Qt::NoPen);
        for (const QString& kind : dots) {
            painter->setBrush(QColor::fromRgba(EventKindLook::of(kind, theme).color));
            painter->drawEllipse(QRectF(x, y, kDayDotDiameter, kDayDotDiameter));
            x += kDayDotDiameter + kDayDotGap;
        }
    }
    // Pairs with save, so pen, brush, font and render hints do not carry over to the next cell.
    painter->restore();
}

}  // namespace virav
