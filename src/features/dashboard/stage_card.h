#pragma once

#include "core/finance/dashboard_data.h"

#include <QWidget>

#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace virav {

// "Accounts by Stage": one row per contact stage with its colour, label, count and share of all
// contacts; a short text when there are none.
class StageCard : public QWidget {
    Q_OBJECT

public:
    explicit StageCard(QWidget* parent = nullptr);

    void showStages(const std::vector<StageCount>& stages);
    bool showsEmpty() const;
    // Each row's texts, joined by spaces: "New 3 (50%)".
    QStringList rowTexts() const;

private:
    QStackedWidget* pages_ = nullptr;
    QVBoxLayout* rows_;
    QStringList rowTexts_;
};

}  // namespace virav
