#pragma once

#include "core/finance/expense_attachment.h"

#include <QString>
#include <QStringList>

namespace virav {

// The folder of expense attachment copies, expense_attachments under the application-data folder.
// Copies are plain files named by their storedName; nothing here opens, moves or removes a copy
// that an expense lists.
class ExpenseAttachmentStore {
public:
    // The folder under the per-user application-support directory.
    static ExpenseAttachmentStore standard();
    explicit ExpenseAttachmentStore(QString folder) : folder_(std::move(folder)) {}

    const QString& folder() const { return folder_; }
    // The folder, created with any missing parents; fails when it cannot be made.
    QString ensureFolder() const;

    // Copies each existing file, in order, under a new uuid with the file's extension; paths with no
    // file are passed over. Blocking: run it off the UI thread. When one copy fails, the copies this
    // call made are removed and the call fails, returning nothing.
    ExpenseAttachments copyFiles(const QStringList& paths) const;

private:
    QString folder_;
};

}  // namespace virav
