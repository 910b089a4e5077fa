#pragma once

#include "core/state/provider.h"
#include "tables/collection_accounts_table.h"

#include <QFuture>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class MessageBar;

// The ways one feature area opens the work of another. A feature area includes only itself and
// common, so the application fills these in at start-up and every area calls them from here. A link
// left empty (a test that does not need it, or a part not mounted) is not offered: callers ask
// with `has()` and disable their control.
struct ScreenLinks {
    using Container = state::ProviderContainer;

    // The account's detail dialog, over parent; the account is read first by its id.
    std::function<void(Container&, QWidget* parent, qint64 accountId)> openAccount;
    // The demand letter preview of one account with a letter template's body, once the template
    // chooser has given the template.
    std::function<void(Container&, QWidget* parent, const CollectionAccount& account, const QString& body,
                       const QString& templateName)>
        openDemandLetter;
    // The message templates manager.
    std::function<void(Container&, QWidget* parent)> openTemplateManager;
    // The workspace's masterlist import for one client, never replacing stored accounts: from the
    // file chooser on, or of the file at path. Its outcome is told in bar; the future ends with it.
    std::function<QFuture<void>(Container&, QWidget& screen, MessageBar& bar, qint64 clientId,
                                const QString& clientName, const std::optional<QString>& path)>
        importMasterlist;
    // The compliance settings dialog.
    std::function<void(Container&, QWidget* parent)> openComplianceSettings;
    // The accounts workspace, filtered to one client.
    std::function<void(Container&, qint64 clientId)> showClientAccounts;

    template <class Link>
    static bool has(const Link& link)
    {
        return static_cast<bool>(link);
    }
};

// Empty until the application overrides it with the links it wires.
inline const state::Provider<ScreenLinks> screenLinksProvider{"screenLinksProvider",
                                                              [](state::Ref&) { return ScreenLinks{}; }};

}  // namespace virav
