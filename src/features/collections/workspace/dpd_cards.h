#pragma once

#include "core/collections/dpd_summary.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <optional>
#include <vector>

class QHBoxLayout;

namespace virav {

// One bucket's card: its label in the bucket colour, the number of accounts and their balance.
// The selected card is tinted and outlined in the bucket colour. Read as one line by assistive
// technology: "30 DPD, 1,234 accounts, ₱5,000.00".
class DpdCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 84;

    explicit DpdCard(QWidget* parent = nullptr);

    void setSummary(const DpdSummary& summary, bool selected);
    const DpdSummary& summary() const { return summary_; }
    bool isSelected() const { return selected_; }

    // A standard card's width, or its figures' when wider, where the row has room; the row may
    // narrow it to its figures, so every bucket stays in sight on an ordinary window.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int contentWidth() const;

    DpdSummary summary_;
    bool selected_ = false;
    bool shown_ = false;
};

// The row of cards, one per bucket in the summary's order; it scrolls sideways when narrow. While
// the summary loads or when it failed, an empty band of the cards' height keeps the layout still.
class DpdCardsRow : public QScrollArea {
    Q_OBJECT

public:
    explicit DpdCardsRow(QWidget* parent = nullptr);

    // None: the empty band.
    void showSummaries(const std::optional<std::vector<DpdSummary>>& summaries,
                       const std::optional<QString>& selectedBucket);
    const std::vector<DpdCard*>& cards() const { return cards_; }

signals:
    void bucketClicked(const QString& bucket);

private:
    // The last control ahead of the row in the focus chain, which the first card follows.
    QWidget* controlBefore() const;

    QWidget* strip_;
    QHBoxLayout* layout_;
    std::vector<DpdCard*> cards_;
};

}  // namespace virav
