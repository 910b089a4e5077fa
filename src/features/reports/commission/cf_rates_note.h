#pragma once

#include "core/collections/cf_rates.h"

#include <QWidget>

class QLabel;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class FlowLayout;

// "CF rates by DPD:" and one chip per DPD bucket with the collection-fee rate that new payments
// are charged: the stored rates (cfRatesProvider), the defaults where none are stored. Nothing but
// the caption shows while they load or when they cannot be read.
class CfRatesNote : public QWidget {
    Q_OBJECT

public:
    explicit CfRatesNote(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The chips' texts, in bucket order.
    QStringList chipTexts() const;

private:
    void showRates(const CfRates& rates);

    FlowLayout* flow_;
    QStringList shown_;
};

}  // namespace virav
