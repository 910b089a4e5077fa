#pragma once

#include "core/state/provider.h"

#include <QFuture>

#include <memory>

class QPrinter;
class QWidget;

namespace virav {

// Where the letter preview asks which printer to print on. The answer arrives later (the window
// keeps running meanwhile): true when the user chose to print, with the printer set up as chosen.
// Tests put a stand-in in its place.
class LetterPrintDialogs {
public:
    virtual ~LetterPrintDialogs() = default;
    virtual QFuture<bool> askToPrint(QWidget* parent, QPrinter& printer) = 0;
};

// The system's own print dialog, window-modal with open().
class SystemLetterPrintDialogs final : public LetterPrintDialogs {
public:
    QFuture<bool> askToPrint(QWidget* parent, QPrinter& printer) override;
};

inline const state::Provider<std::shared_ptr<LetterPrintDialogs>> letterPrintDialogsProvider{
    "letterPrintDialogsProvider",
    [](state::Ref&) -> std::shared_ptr<LetterPrintDialogs> { return std::make_shared<SystemLetterPrintDialogs>(); }};

}  // namespace virav
