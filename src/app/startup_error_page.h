#pragma once

#include <QString>
#include <QWidget>

namespace virav {

// What stopped the start-up, as the error page shows it.
struct StartupFailure {
    QString errorText;
    QString stackTrace;
    QString logPath;      // empty when the failure could not be logged
    QString explanation;  // what is wrong and what to do, in a user's words; empty when unknown
    // The page's title; "ViRAV could not start" when empty. The page also stands in for an
    // application that had to stop (its database file is damaged).
    QString headline;
};

// The stand-alone page shown instead of the application when the start-up failed: what to do when
// that is known, the error, its stack trace and where the log is, as selectable text a user can
// copy into a report. It is
// deliberately independent of the application theme, which may be what failed. No buttons: the
// user closes the window.
class StartupErrorPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 720;

    explicit StartupErrorPage(StartupFailure failure, QWidget* parent = nullptr);

    const StartupFailure& failure() const { return failure_; }

private:
    StartupFailure failure_;
};

}  // namespace virav
