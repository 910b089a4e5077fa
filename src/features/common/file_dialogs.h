#pragma once

#include "core/state/provider.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace virav {

// Where a screen asks the user for a file. The answer arrives later (the window keeps running
// meanwhile): the chosen path, or none when the user cancelled. Tests put a stand-in in its place.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // extensions without the dot: {"csv", "xlsx"}.
    virtual QFuture<std::optional<QString>> openFile(QWidget* parent, const QString& title,
                                                     const QStringList& extensions) = 0;
    virtual QFuture<std::optional<QString>> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                                                     const QStringList& extensions) = 0;
    // Several existing files of any type; an empty list when the user cancelled. By default the
    // one file openFile asks for.
    virtual QFuture<QStringList> openFiles(QWidget* parent, const QString& title);
};

// The system's own file dialogs, shown window-modal with open().
class SystemFileDialogs final : public FileDialogs {
public:
    QFuture<std::optional<QString>> openFile(QWidget* parent, const QString& title,
                                             const QStringList& extensions) override;
    QFuture<std::optional<QString>> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                                             const QStringList& extensions) override;
    QFuture<QStringList> openFiles(QWidget* parent, const QString& title) override;
};

inline const state::Provider<std::shared_ptr<FileDialogs>> fileDialogsProvider{
    "fileDialogsProvider",
    [](state::Ref&) -> std::shared_ptr<FileDialogs> { return std::make_shared<SystemFileDialogs>(); }};

}  // namespace virav
