#include "features/reports/call_log_export.h"

#include "core/state/provider_container.h"
#include "features/common/action_runner.h"
#include "features/common/file_dialogs.h"
#include "features/common/session_actor.h"

#include <QWidget>

namespace virav {

CallLogExport::CallLogExport(state::ProviderContainer& container, QWidget& screen, MessageBar& bar)
    : QObject(&screen),
      container_(container),
      screen_(&screen),
      runner_(new ActionRunner(bar, this))
{}

bool CallLogExport::isBusy() const
{
    return runner_->isBusy();
}

// The path comes first: the file is written as the rows are read, so the whole range never has to
// fit in memory, and a cancelled dialog costs no query.
void CallLogExport::run(const ReportRange& range)
{
    if (!runner_->begin())
        return;
    runner_->after(
        container_.read(fileDialogsProvider)
            ->saveFile(screen_, tr("Export daily call logs"), QStringLiteral("call-logs.csv"), {QStringLiteral("csv")}),
        [this, range](const std::optional<QString>& path) {
            if (!path) {
                runner_->finish();
                return;
            }
            runner_->after(container_.read(reportExportsProvider)
                               ->exportCallLogs(*path, range.from, range.to, sessionActor(container_)),
                           [this](qint64 written) {
                               runner_->finish(tr("Exported %1 call log(s).").arg(written), MessageBar::Tone::Success);
                           });
        });
}

}  // namespace virav
