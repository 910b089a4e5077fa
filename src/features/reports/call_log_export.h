#pragma once

#include "features/reports/report_providers.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class MessageBar;

// Exports the call log of a range: asks where to save it, then streams every contact attempt of
// the range from the database to the file, which is written whole or not at all. The outcome shows
// in the screen's message bar: "Exported <n> call log(s)." or "Error: …"; a cancelled save says
// nothing. One export runs at a time; a press meanwhile does nothing.
class CallLogExport : public QObject {
    Q_OBJECT

public:
    CallLogExport(state::ProviderContainer& container, QWidget& screen, MessageBar& bar);

    void run(const ReportRange& range);
    bool isBusy() const;

private:
    state::ProviderContainer& container_;
    QPointer<QWidget> screen_;
    ActionRunner* runner_;
};

}  // namespace virav
