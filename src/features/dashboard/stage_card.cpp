/*
 * Lists contact stages in a titled card, on a stacked widget whose page 0 holds the rows and page
 * 1 the empty text. showStages rebuilds every row from scratch on each call and records each row's
 * joined text in rowTexts_, which rowTexts returns. showsEmpty reports whether page 1 is the page
 * shown.
 */
#include "features/dashboard/stage_card.h"

#include "core/collections/stage_color.h"
#include "core/finance/chart_values.h"
#include "features/common/color_dot.h"
#include "features/common/elided_label.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/dashboard_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace virav {

StageCard::StageCard(QWidget* parent) : QWidget(parent)
{
    const TitledCard card = titledCard(tr("Accounts by Stage"), QStringLiteral("stageCard"), this);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    outer->addWidget(card.card);
    pages_ = new QStackedWidget(card.card);
    card.content->addWidget(pages_);
    card.content->addStretch(1);

    auto* list = new QWidget(pages_);
    rows_ = new QVBoxLayout(list);
    setLayoutMargins(*rows_, Space::None);
    setLayoutSpacing(*rows_, Space::Small);
    pages_->addWidget(list);
    QLabel* empty = styledLabel(tr("No accounts yet."), TextRole::Body, TextTone::Caption, pages_);
    empty->setObjectName(QStringLiteral("stageEmpty"));
    pages_->addWidget(empty);
    // Page 1 shows before the first showStages, so the card reads as empty until data arrives.
    pages_->setCurrentIndex(1);
}

void StageCard::showStages(const std::vector<StageCount>& stages)
{
    // Takes items out one by one until the layout is empty, deleting each row widget and its
    // layout item so old rows do not pile up over calls.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rowTexts_.clear();
    pages_->setCurrentIndex(stages.empty() ? 1 : 0);
    // ChartValues computes the shares for all stages at once, and they are read by the same index,
    // so shares[index] goes with stages[index].
    const std::vector<qint64> shares = ChartValues::stageShares(stages);
    for (std::size_t index = 0; index < stages.size(); ++index) {
        const StageCount& stage = stages[index];
        auto* row = new QWidget(rows_->parentWidget());
        auto* layout = new QHBoxLayout(row);
        setLayoutMargins(*layout, Space::None);
        setLayoutSpacing(*layout, Space::Small);
        layout->addWidget(new ColorDot(stageColor(stage.stage), 10, row), 0, Qt::AlignVCenter);
        const QString label = ContactStage::label(stage.stage);
        // A stage named at length by an old import ends in "…": whole, it would widen the dashboard
        // past the smallest window.
        auto* name = new ElidedLabel(row);
        setTextRole(*name, TextRole::Body);
        name->setFullText(label);
        name->setToolTip(plainToolTip(label));
        layout->addWidget(name, 1);
        const QString count = QString::number(stage.count);
        layout->addWidget(styledLabel(count, TextRole::BodyStrong, row));
        // A share of 50 gives "(50%)".
        const QString share = QStringLiteral("(%1%)").arg(shares[index]);
        layout->addWidget(styledLabel(share, TextRole::Body, TextTone::Hint, row));
        // These are the same strings the row shows: a count of 3 and a share of 50 give the label
        // followed by " 3 (50%)". The same text is also the row's accessible name.
        rowTexts_ << label + u' ' + count + u' ' + share;
        row->setAccessibleName(rowTexts_.back());
        rows_->addWidget(row);
    }
}

bool StageCard::showsEmpty() const
{
    return pages_->currentIndex() == 1;
}

QStringList StageCard::rowTexts() const
{
    return rowTexts_;
}

}  // namespace virav
