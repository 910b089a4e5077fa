/*
 * Reads CSV text or files into rows by driving CsvParser. parseFile checks the file size, then
 * reads a megabyte at a time through a strict UTF-8 decoder whose state carries across chunks, and
 * feeds each decoded chunk to the parser. It stops at end of file or once the parser is done. With
 * a CoreShare, forEachFileRow collects one chunk's rows and hands them to the sink only after that
 * chunk's Turn has ended. readText and decodeUtf8 decode a whole file or buffer in one go.
 */
#include "data/xlsx_reader/csv_reader.h"

#include "data/xlsx_reader/core_share.h"
#include "data/xlsx_reader/csv_parser.h"
#include "data/xlsx_reader/grid_builder.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/strict_utf8_decoder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <vector>

namespace virav {
namespace {

constexpr qint64 kFileChunkBytes = 1 << 20;

[[noreturn]] void throwNotUtf8()
{
    throw GridReadError(QStringLiteral("The CSV file is not UTF-8 text. Save it as \"CSV UTF-8\" and try again."));
}

void openCsv(QFile& file, const ReadLimits& limits)
{
    const QString path = file.fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw GridReadError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (file.size() > limits.maxCsvFileBytes) {
        throw GridReadError(QStringLiteral("%1 is larger than %2 MiB, more than a CSV file may be.")
                                .arg(QFileInfo(path).fileName())
                                .arg(limits.maxCsvFileBytes >> 20));
    }
}

}  // namespace

Grid CsvReader::parseCsv(QStringView text, const ReadLimits& limits)
{
    GridBuilder grid(limits);
    CsvParser parser([&grid](QStringList&& row) { grid.add(std::move(row)); }, limits);
    parser.feed(text);
    parser.finish();
    return grid.take();
}

void CsvReader::forEachRow(QStringView text, const RowSink& sink)
{
    // No limits are passed, so rows are checked against the default ReadLimits.
    CsvParser parser(sink);
    parser.feed(text);
    parser.finish();
}

void CsvReader::forEachFileRow(const QString& path, const RowSink& sink, const ReadLimits& limits, CoreShare* share)
{
    if (!share) {
        CsvParser parser(sink, limits);
        parseFile(path, parser, limits);
        return;
    }
    // The sink may wait for room, which must not happen inside a turn.
    std::vector<QStringList> rows;
    CsvParser parser([&rows](QStringList&& row) { rows.push_back(std::move(row)); }, limits);
    const auto handOver = [&rows, &sink] {
        for (QStringList& row : rows)
            sink(std::move(row));
        rows.clear();
    };
    parseFile(path, parser, limits, handOver, share);
}

QStringList CsvReader::readFirstRow(const QString& path, const ReadLimits& limits)
{
    QStringList first;
    // A maxRows of 1 makes the parser done after the first row, which ends parseFile's loop before
    // more of the file is read. A file with no row leaves first empty.
    CsvParser parser([&first](QStringList&& row) { first = std::move(row); }, limits, 1);
    parseFile(path, parser, limits);
    return first;
}

void CsvReader::parseFile(const QString& path, CsvParser& parser, const ReadLimits& limits,
                          const std::function<void()>& afterPiece, CoreShare* share)
{
    QFile file(path);
    openCsv(file, limits);
    StrictUtf8Decoder decoder;
    QByteArray bytes;
    QString text;
    const auto parsePiece = [&] {
        // The turn covers reading, decoding and parsing one chunk. It ends when the lambda returns
        // or throws, before afterPiece runs, so any wait in the sink falls outside it.
        const CoreShare::Turn turn(share);
        if (file.atEnd()) {
            // At end of file the decoder must hold no unfinished sequence. Then finish turns a
            // last line without a line end into a row.
            if (!decoder.finish())
                throwNotUtf8();
            parser.finish();
            return false;
        }
        bytes.resize(kFileChunkBytes);
        const qint64 got = file.read(bytes.data(), bytes.size());
        if (got < 0)
            throw GridReadError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        bytes.resize(got);
        if (!decoder.decode(bytes, text))
            throwNotUtf8();
        parser.feed(text);
        return true;
    };
    bool more = true;
    // Besides end of file, the loop ends once the parser is done, as with readFirstRow after its
    // first row.
    while (more && !parser.done()) {
        try {
            more = parsePiece();
        } catch (...) {
            if (afterPiece)
                afterPiece();
            throw;
        }
        if (afterPiece)
            afterPiece();
    }
}

QString CsvReader::readText(const QString& path, const ReadLimits& limits)
{
    QFile file(path);
    openCsv(file, limits);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw GridReadError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return decodeUtf8(bytes);
}

QString CsvReader::decodeUtf8(QByteArrayView bytes)
{
    // Stateless, so that a sequence cut off at the very end counts as an error too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throwNotUtf8();
    return text;
}

}  // namespace virav
