#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace virav {

// Lives on the thread that made the database (the UI thread) and tells it, after each job that
// committed anything, which tables that job changed: one signal per job, however many rows it wrote.
// It arrives before the job's own future finishes, so a continuation already sees fresh state.
class DatabaseChanges final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void tablesChanged(const QSet<QString>& tables);
    // Once, when SQLite first reports the file damaged; `detail` is SQLite's own words. Every job
    // after that fails with DamagedDatabaseError and writes nothing.
    void fileDamaged(const QString& detail);
};

}  // namespace virav
