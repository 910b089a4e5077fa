/*
 * Sets up a blast screen test over throwaway storage and lets a test drive it. The constructor
 * wires a provider container to the temporary database, the in-memory secrets, a fixed clock and a
 * test session, then signs in the super admin. A test seeds accounts and gateway settings, opens
 * the screen, types and sends, then reads the stored activity back. The lookups text, button,
 * widget, typeMessage and pressSend dereference screen, so open must come before them.
 */
#pragma once

#include "support/ui/user_input.h"

#include "core/providers/clock_provider.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "data/repositories/messaging_settings_store.h"
#include "features/common/app_database_provider.h"
#include "features/common/busy_button.h"
#include "features/common/confirm_dialog.h"
#include "features/common/messaging_providers.h"
#include "features/messaging/blast_run_controller.h"
#include "features/messaging/blasts/blast_screen.h"
#include "support/collections_rows.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace virav::test {

// A blast screen over a temporary database with a fixed morning, the super admin signed in and an
// in-memory secure store; the gateway settings are stored as the settings dialog stores them.
inline const QDateTime kBlastScreenMorning(QDate(2026, 3, 2), QTime(10, 0, 0));
// Used both for the recipient count to finish and for a run to go idle.
inline constexpr int kBlastScreenWaitMs = 15000;

struct BlastScreenFixture {
    TempDatabase temp;
    MemorySecureStore secrets;
    // Declared after temp and secrets so the overrides point at objects that already exist, and
    // destroyed before them.
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                        secureStoreProvider.overrideWithValue(&secrets),
                                        clockProvider.overrideWithValue([] { return kBlastScreenMorning; }),
                                        sessionProvider.overrideWith([] { return std::make_unique<TestSession>(); })}};
    std::unique_ptr<BlastScreen> screen;

    BlastScreenFixture()
    {
        refreshOnDatabaseChanges(container, temp.db());
        // The cast holds only because sessionProvider is overridden with a TestSession here;
        // signing in also stores admin-1 with the super_admin role, which storeGateway's save
        // checks.
        static_cast<TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("admin-1"), QStringLiteral("super_admin"), QStringLiteral("Ada Admin"));
    }

    // The run is stopped and the screen destroyed here, before the container and the temporary
    // database go.
    ~BlastScreenFixture()
    {
        // A run left behind by a failed check must not outlive the database it writes to.
        if (container.read(blastRunProvider).sending())
            container.notifier(blastRunProvider).stop();
        screen.reset();
    }

    // Returns the id insertRow gives; the defaults make an account with a mobile number and SMS
    // consent, not marked do-not-contact, with no email.
    qint64 account(const QString& name, qint64 balanceCents,
                   std::optional<QString> mobile = QStringLiteral("09171234567"), bool consent = true,
                   bool doNotContact = false, std::optional<QString> email = std::nullopt)
    {
        auto row = accountRow(name);
        row.outstandingCents = balanceCents;
        row.mobile = mobile;
        row.email = email;
        row.consentSms = consent;
        row.doNotContact = doNotContact;
        return insertRow(temp, row);
    }

    void storeGateway(const QString& url, int throttleMs, const QString& type = QStringLiteral("t200"))
    {
        MessagingConfig config;
        config.gatewayType = type;
        config.smsUrl = url;
        config.smsUser = QStringLiteral("api");
        config.smsPass = QStringLiteral("secret");
        config.throttleMs = throttleMs;
        // As the signed-in super administrator: saving checks who saves.
        awaitOnUiThread(MessagingSettingsStore(temp.db(), secrets)
                            .setMessagingConfig(config, {QStringLiteral("admin-1"), QStringLiteral("Ada Admin")}));
        // The save went around the container, so the provider is invalidated to give up the config
        // it held.
        container.invalidate(messagingConfigProvider);
    }

    BlastScreen& open(const QString& channel = QStringLiteral("sms"))
    {
        // Opening again replaces, and so destroys, the screen opened before.
        screen = std::make_unique<BlastScreen>(container, channel);
        screen->resize(1100, 900);
        screen->show();
        waitCounted();
        return *screen;
    }

    void waitCounted()
    {
        // On timeout the failure is recorded through qFail and the database is still drained.
        if (!QTest::qWaitFor([&] { return !text("countLine").startsWith(QStringLiteral("Counting")); },
                             kBlastScreenWaitMs))
            QTest::qFail("the recipients were never counted", __FILE__, __LINE__);
        // Lets the database work the count started finish before the test goes on.
        drainDatabase(temp.db());
    }

    // Each lookup throws through requireDescendant when no child of that class bears the name.
    QString text(const char* name) { return child<QLabel>(*screen, QString::fromLatin1(name))->text(); }
    QPushButton* button(const char* name) { return child<QPushButton>(*screen, QString::fromLatin1(name)); }
    QWidget* widget(const char* name) { return child<QWidget>(*screen, QString::fromLatin1(name)); }

    void typeMessage(const QString& message)
    {
        auto* field = child<QPlainTextEdit>(*screen, QStringLiteral("messageField"));
        // The focus and the clear send the typed keys to this field and replace its text, not
        // append to it.
        field->setFocus();
        field->clear();
        typeLines(*field, message);
    }

    // Presses send and waits for the confirmation.
    ConfirmDialog* pressSend()
    {
        QTest::mouseClick(button("sendButton"), Qt::LeftButton);
        // Waits up to 5 s and returns nullptr when no confirmation shows.
        return shownChild<ConfirmDialog>(*screen);
    }

    bool waitUntilIdle(int timeoutMs = kBlastScreenWaitMs)
    {
        // Gives false on timeout instead of failing the test.
        return QTest::qWaitFor([&] { return !container.read(blastRunProvider).sending(); }, timeoutMs);
    }

    QStringList notes()
    {
        QStringList result;
        // Each note reads type, a colon, then remarks: type X with remarks Y gives "X:Y", and
        // without remarks "X:".
        for (const CollectionActivity& activity : allRows<CollectionActivity>(temp))
            result << activity.type + QLatin1Char(':') + activity.remarks.value_or(QString());
        return result;
    }
};

}  // namespace virav::test
