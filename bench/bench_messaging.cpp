// Times the outreach work on a large collections database: counting a blast's recipients, a
// 5,000-recipient blast that only writes history (with the longest stall of the UI thread while it
// runs), and building a three-page demand letter PDF.
//
//   bench_messaging [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 200000 activities, a temporary file. Set VIRAV_BENCH_LETTER_PDF to a
// path to keep the last letter for a look.

#include "core/messaging/blast_options.h"
#include "core/pdf_fonts/pdf_fonts.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/repositories/blast_audience.h"
#include "features/common/app_database_provider.h"
#include "features/messaging/blast_run_controller.h"
#include "features/messaging/letter_pdf_renderer.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/ui_heartbeat.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace virav;
using namespace virav::bench;

namespace {

// This caps how many recipients are loaded for the timed blast.
constexpr int kBlastRecipients = 5000;

// Prints the consented SMS count once, then times four audiences. The options are changed in
// place, so the order of the steps decides what each row counts.
void measureCounting(AppDatabase& db)
{
    const BlastAudience audience(db);
    std::printf("\ncounting a blast's recipients (ms: median, max; aim 200)\n");
    BlastOptions sms;
    sms.channel = BlastTexts::kSms;
    std::printf("    (%lld SMS recipients with consent)\n",
                static_cast<long long>(jobResult(audience.count(sms, AccountScope::unrestricted()))));
    printRow("SMS, consented only", measure([&] { jobResult(audience.count(sms, AccountScope::unrestricted())); }),
             200);
    // This changes sms itself, so the copy made for the bucket row also counts everyone with a
    // mobile.
    sms.consentedOnly = false;
    printRow("SMS, everyone with a mobile",
             measure([&] { jobResult(audience.count(sms, AccountScope::unrestricted())); }), 200);
    BlastOptions email;
    email.channel = BlastTexts::kEmail;
    printRow("e-mail", measure([&] { jobResult(audience.count(email, AccountScope::unrestricted())); }), 200);
    // The copy is taken after consentedOnly is cleared, and then narrowed to dpd "90" and client
    // 1.
    BlastOptions bucket = sms;
    bucket.dpd = QStringLiteral("90");
    bucket.clientId = 1;
    printRow("SMS, one client and bucket",
             measure([&] { jobResult(audience.count(bucket, AccountScope::unrestricted())); }), 200);
}

void measureOfflineBlast(AppDatabase& db)
{
    BlastOptions options;
    options.channel = BlastTexts::kSms;
    options.consentedOnly = false;
    const auto loading = SteadyClock::now();
    // Loading the recipients is timed on its own and kept out of the blast's run time.
    std::vector<CollectionAccount> recipients =
        jobResult(BlastAudience(db).recipients(options, AccountScope::unrestricted(), kBlastRecipients));
    const double loadMs = millisecondsSince(loading);
    // The blast's history checks that its sender is a stored, active user.
    runJob(db, [](SqlConnection& c) {
        // OR IGNORE keeps an existing row, so a database file passed as the third argument that
        // already holds this user does not make the insert fail.
        c.execute(QStringLiteral("INSERT OR IGNORE INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES ('bench', 'Bench', 'bench', 'x', 'admin')"));
    });

    // Only the database provider is overridden; every other provider takes its own value inside
    // this container.
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&db)}};
    bool ended = false;
    // The subscription is held in a local variable until the function returns, so the listener
    // keeps hearing progress for the whole blast.
    const auto subscription = container.listen(blastRunProvider, [&ended](const BlastProgress& progress) {
        if (!progress.sending())
            ended = true;
    });
    UiHeartbeat heartbeat;
    heartbeat.start();
    const auto start = SteadyClock::now();
    const int total = static_cast<int>(recipients.size());
    ended = false;  // only an end after the start counts
    // The recipients are moved into the request, which is why total was read just before. The
    // sender's id 'bench' matches the user inserted above.
    container.notifier(blastRunProvider)
        .start({BlastTexts::kSms, QStringLiteral("Dear <CH Name>, please settle <Outstanding> today."),
                std::move(recipients), false, 0},
               {nullptr, Actor{QStringLiteral("bench"), QStringLiteral("Bench")}, {}});
    // Waits until the listener sees progress that is no longer sending, with a limit of 10
    // minutes.
    waitUntil([&ended] { return ended; }, "the end of the blast", std::chrono::minutes(10));
    const double seconds = secondsSince(start);
    const BlastProgress& done = container.read(blastRunProvider);
    std::printf("\nan offline SMS blast of %d recipients (loaded in %.0f ms)\n", total, loadMs);
    // The aims of 10 s and 50 ms are written inline here, unlike the named constant for the
    // recipient count.
    std::printf("  %-52s %9.2f s   %s\n", "whole run (aim 10 s)", seconds, seconds <= 10 ? "ok" : "ABOVE AIM");
    std::printf("  %-52s %9lld ms  %s\n", "longest UI-thread stall (aim 50 ms)",
                static_cast<long long>(heartbeat.longestMs()), heartbeat.longestMs() <= 50 ? "ok" : "ABOVE AIM");
    std::printf("  %s\n", qPrintable(done.message));
}

// Builds a letter from 110 numbered paragraphs joined by newlines, each with the <Outstanding>
// placeholder, for one account dated today.
DemandLetter threePageLetter()
{
    CollectionAccount account;
    account.customerName = QStringLiteral("Ana Cruz");
    account.accountNo = QStringLiteral("AC-77");
    account.address = QStringLiteral("12 Rizal St, Makati");
    account.outstandingCents = 1234567;
    account.minDueCents = 50000;
    QStringList lines;
    for (int i = 1; i <= 110; ++i)
        lines << QStringLiteral("Paragraph %1: your balance of <Outstanding> remains unpaid; settle it today.").arg(i);
    return DemandLetter::build(account, lines.join(QLatin1Char('\n')), QDate::currentDate());
}

void measureLetter()
{
    const DemandLetter letter = threePageLetter();
    std::printf("\nbuilding a three-page demand letter PDF (ms: median, max; aim 300)\n");
    QByteArray pdf;
    // pdf keeps the last build, so the size printed later belongs to the theme row if it ran, and
    // to the fallback row otherwise.
    printRow("fallback font", measure([&] { pdf = LetterPdfRenderer(std::nullopt).pdf(letter); }), 300);

    QTemporaryDir fonts;
    // The DejaVu faces are copied under the names arial.ttf and arialbd.ttf into a fresh folder.
    // If the copies fail and search finds no theme, the themed row is skipped.
    QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), fonts.filePath("arial.ttf"));
    QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), fonts.filePath("arialbd.ttf"));
    const auto theme = PdfFonts::search(fonts.path());
    if (theme)
        printRow("font theme (registered for each letter)",
                 measure([&] { pdf = LetterPdfRenderer(theme).pdf(letter); }), 300);
    std::printf("  %lld bytes\n", static_cast<long long>(pdf.size()));
    // The last PDF is written only when the variable is set; a file that cannot be opened is
    // passed over without a message.
    if (const QString out = qEnvironmentVariable("VIRAV_BENCH_LETTER_PDF"); !out.isEmpty()) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is chosen only when no platform is already set, so the guarded application below
    // can start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The letter is measured before the large database is built.
    measureLetter();
    // The defaults of 200000 accounts and 200000 activities are handed over together with the
    // command-line arguments.
    PortfolioDatabase portfolio(argc, argv, 200000, 200000);
    portfolio.open(QDateTime::currentSecsSinceEpoch());
    measureCounting(portfolio.db());
    measureOfflineBlast(portfolio.db());
    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
