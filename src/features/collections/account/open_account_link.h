#pragma once

#include <QtGlobal>

class QWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// Reads the account by its local id and opens its detail dialog over parent; nothing opens when no
// account has that id or parent has gone in the meantime.
void openAccountById(state::ProviderContainer& container, QWidget* parent, qint64 accountId);

}  // namespace virav
