#pragma once

#include "features/common/file_dialogs.h"

#include <QFuture>

#include <deque>
#include <vector>

namespace virav::test {

// Stands in for the system's file dialogs: answers each request at once with the next queued
// answer (none, as a cancel, when nothing is queued) and records what was asked. Override
// fileDialogsProvider with it:
//   fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(standIn))
class FileDialogsStandIn : public FileDialogs {
public:
    struct Request {
        QString kind;  // "open", "openFiles" or "save"
        QString title;
        QString proposedName;
        QStringList extensions;
    };

    // The answer to the next request; none cancels it.
    void answer(std::optional<QString> path) { answers_.push_back(std::move(path)); }
    // The answer to the next request for several files; an empty list cancels it.
    void answerFiles(QStringList paths) { fileLists_.push_back(std::move(paths)); }
    const std::vector<Request>& requests() const { return requests_; }

    QFuture<std::optional<QString>> openFile(QWidget*, const QString& title, const QStringList& extensions) override
    {
        requests_.push_back({QStringLiteral("open"), title, {}, extensions});
        return QtFuture::makeReadyFuture(next());
    }

    QFuture<std::optional<QString>> saveFile(QWidget*, const QString& title, const QString& proposedName,
                                             const QStringList& extensions) override
    {
        requests_.push_back({QStringLiteral("save"), title, proposedName, extensions});
        return QtFuture::makeReadyFuture(next());
    }

    QFuture<QStringList> openFiles(QWidget*, const QString& title) override
    {
        requests_.push_back({QStringLiteral("openFiles"), title, {}, {}});
        QStringList paths;
        if (!fileLists_.empty()) {
            paths = std::move(fileLists_.front());
            fileLists_.pop_front();
        }
        return QtFuture::makeReadyFuture(paths);
    }

private:
    std::optional<QString> next()
    {
        if (answers_.empty())
            return std::nullopt;
        std::optional<QString> path = std::move(answers_.front());
        answers_.pop_front();
        return path;
    }

    std::deque<std::optional<QString>> answers_;
    std::deque<QStringList> fileLists_;
    std::vector<Request> requests_;
};

}  // namespace virav::test
