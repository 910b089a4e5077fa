// The stand-in synchronisation hub. Start it on the office network (or on loopback for tests):
//
//   virav_sync_hub [--bind 0.0.0.0] [--port 8765] [--db virav_sync_hub.db] [--token-file FILE]
//
// With a token (the file's first line, or the environment variable VIRAV_HUB_TOKEN), every sync
// request must carry "authorization: Bearer <token>"; it is checked before the body is read.
// Bodies over --max-body-mib are refused with 413 unread, a request must arrive whole within
// --request-timeout-ms, and at most --max-connections are open at once. It prints "listening on http://<address>:<port>"
// once it accepts connections, then one line per request.

#include "change_log.h"
#include "hub_http_server.h"
#include "hub_routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// The token file wins over VIRAV_HUB_TOKEN; only its first line counts, trimmed of surrounding
// whitespace. An empty result (an empty file, a blank first line, an unset variable) means no
// token, so sync requests go unchecked. A file that cannot be opened throws, which main reports
// before exiting with 1.
std::optional<QByteArray> readToken(const QCommandLineParser& options)
{
    QByteArray token;
    if (options.isSet(QStringLiteral("token-file"))) {
        QFile file(options.value(QStringLiteral("token-file")));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the token file");
        token = file.readLine().trimmed();
    } else {
        token = qgetenv("VIRAV_HUB_TOKEN").trimmed();
    }
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Stand-in synchronisation hub"));
    options.addHelpOption();
    options.addOptions({
        {QStringLiteral("bind"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."), QStringLiteral("port"),
         QStringLiteral("8765")},
        {QStringLiteral("db"), QStringLiteral("The change log's SQLite file."), QStringLiteral("file"),
         QStringLiteral("virav_sync_hub.db")},
        {QStringLiteral("token-file"), QStringLiteral("File whose first line is the access token."),
         QStringLiteral("file")},
        {QStringLiteral("page-rows"), QStringLiteral("Most rows in one pull answer."), QStringLiteral("rows"),
         QStringLiteral("50000")},
        {QStringLiteral("control"), QStringLiteral("Serve the /_control/ endpoints that tests steer the hub with.")},
        {QStringLiteral("max-body-mib"), QStringLiteral("Largest request body taken, in MiB."), QStringLiteral("MiB"),
         QStringLiteral("64")},
        {QStringLiteral("max-connections"), QStringLiteral("Connections open at once."), QStringLiteral("count"),
         QStringLiteral("64")},
        {QStringLiteral("request-timeout-ms"), QStringLiteral("Time for a whole request to arrive."),
         QStringLiteral("ms"), QStringLiteral("30000")},
        {QStringLiteral("clock-offset"), QStringLiteral("Seconds added to the clock of the Date header (tests)."),
         QStringLiteral("seconds"), QStringLiteral("0")},
    });
    // QCommandLineParser::process prints help or the error and exits the program on --help or an
    // unknown option.
    options.process(app);

    // Startup failures such as an unreadable token file or a change log that throws end here,
    // printed to stderr with exit code 1.
    try {
        hub::HubOptions hubOptions;
        hubOptions.token = readToken(options);
        hubOptions.control = options.isSet(QStringLiteral("control"));
        // A page-rows value that is zero, negative or not a number (toInt gives 0) becomes 1.
        hubOptions.page.rows = std::max(1, options.value(QStringLiteral("page-rows")).toInt());
        hub::ChangeLog log(options.value(QStringLiteral("db")));
        // log and routes live on main's stack for the whole event loop; the server, declared after
        // them, is destroyed before them, which the by-reference captures below rely on.
        hub::HubRoutes routes(log, hubOptions);
        hub::ServerLimits limits;
        // MiB to bytes: the default 64 gives 64 << 20 = 67108864 bytes; 0 or a non-number gives 1
        // MiB.
        limits.maxBodyBytes = std::max<qint64>(1, options.value(QStringLiteral("max-body-mib")).toLongLong()) << 20;
        limits.maxConnections = std::max(1, options.value(QStringLiteral("max-connections")).toInt());
        limits.requestTimeoutMs = std::max(1, options.value(QStringLiteral("request-timeout-ms")).toInt());
        // The clock offset is not clamped and may be negative.
        limits.clockOffsetSeconds = options.value(QStringLiteral("clock-offset")).toLongLong();
        hub::HubHttpServer server([&routes](const hub::HttpRequest& request,
                                            const hub::ReplyChannelPtr& channel) { routes.handle(request, channel); },
                                  limits);
        // Wires checkHead in so that a sync request without the token is refused before its body
        // is read.
        server.setHeadCheck([&routes](const hub::HttpRequest& request) { return routes.checkHead(request); });
        const QHostAddress address(options.value(QStringLiteral("bind")));
        // Port 0 lets the system pick a free port; server.port() then reports the one chosen.
        if (!server.listen(address, quint16(options.value(QStringLiteral("port")).toUInt()))) {
            std::fprintf(stderr, "hub: cannot listen: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        // Printed only after listen succeeds; the flush matters because stdout to a pipe is
        // block-buffered, and HubProcess waits for exactly this line to learn the port.
        std::printf("listening on http://%s:%u\n", qPrintable(address.toString()), unsigned(server.port()));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "hub: %s\n", failure.what());
        return 1;
    }
}
