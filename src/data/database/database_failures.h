#pragma once

#include <QObject>

#include <exception>

namespace virav {

// Lives on the thread that made the database (the UI thread) and tells it of every job that
// failed, with what the job threw, before that job's own future finishes: what concerns the whole
// application (a session whose account may no longer act, say) is then seen whichever screen or
// state object submitted the job, and that caller still gets the error through its future.
class DatabaseFailures final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void jobFailed(const std::exception_ptr& error);
};

}  // namespace virav
