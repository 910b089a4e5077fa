/*
 * Exercises PdfFonts, which searches one folder for regular, bold and italic font files and
 * reports an optional PdfFontTheme once theme()'s result is ready. The helpers fill a temporary
 * folder with fakes. A plain name gets a minimal sfnt whose glyph tables carry that name as a
 * marker, and a name ending in '!' gets text that is no font. The cases fix the family search
 * order and how missing and broken styles are handled. They also check that the search runs once
 * per instance with its result shared between callers, and that isTrueTypeFont accepts a real
 * installed font.
 */
#include "core/pdf_fonts/pdf_fonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

namespace {

// Appends the low size bytes of value, most significant first: 0x00010000 with size 4 gives 00 01
// 00 00, and 0 with size 6 gives six zero bytes.
void appendBigEndian(QByteArray& bytes, quint64 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The smallest sfnt that passes as a TrueType font: the five tables a PDF embedding reads, with
// the header's magic number. The marker makes each file's bytes its own.
QByteArray minimalTrueType(const QByteArray& marker)
{
    const QList<QByteArray> names{"cmap", "glyf", "head", "loca", "maxp"};
    QByteArray head(54, '\0');
    head[12] = char(0x5F), head[13] = char(0x0F), head[14] = char(0x3C), head[15] = char(0xF5);
    // The marker fills the cmap and glyf bodies, so files with different names differ in bytes;
    // searchOrder compares bold.data with this output to learn which file was loaded.
    QList<QByteArray> bodies{marker, marker, head, QByteArray(4, '\0'), QByteArray(6, '\0')};

    QByteArray font;
    appendBigEndian(font, 0x00010000, 4);
    appendBigEndian(font, quint32(names.size()), 2);
    appendBigEndian(font, 0, 6);  // search range fields, unused here
    // Table records follow the 12-byte header at 16 bytes each, so with five tables the first body
    // starts at 12 + 80 = 92.
    quint32 offset = 12 + 16 * quint32(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        font.append(names[i]);
        appendBigEndian(font, 0, 4);  // checksum
        appendBigEndian(font, offset, 4);
        appendBigEndian(font, quint32(bodies[i].size()), 4);
        // Bodies follow one another without padding, so each offset is the running sum of the
        // earlier sizes.
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        font.append(body);
    return font;
}

// "name" writes a valid font, "name!" a file of the same name that is no font.
void writeFiles(const QDir& root, const QStringList& files)
{
    // name is taken by value so the '!' can be dropped before it becomes the file name.
    for (QString name : files) {
        const bool broken = name.endsWith(QLatin1Char('!'));
        name.remove(QLatin1Char('!'));
        QFile file(root.filePath(name));
        // A failed open returns from this helper only; the calling test keeps running and fails at
        // its own checks too.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken ? QByteArray("definitely not a font") : minimalTrueType(name.toLatin1()));
    }
}

QString fileName(const PdfFont& font)
{
    return QFileInfo(font.path).fileName();
}

std::optional<PdfFontTheme> awaitTheme(PdfFonts& fonts)
{
    auto future = fonts.theme();
    // Blocks until the search has finished, so result() is never read early.
    future.waitForFinished();
    return future.result();
}

}  // namespace

class TestPdfFonts : public QObject {
    Q_OBJECT

private slots:
    void searchOrder_data();
    void searchOrder();
    void searchRunsOncePerInstance();
    void everyCallerGetsTheResult();
    void acceptsAnInstalledFont();
};

void TestPdfFonts::searchOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");  // base, bold, italic; empty for none
    const QStringList segoe{"segoeui.ttf", "segoeuib.ttf", "segoeuii.ttf"};
    const QStringList arial{"arial.ttf", "arialbd.ttf", "ariali.ttf"};
    QTest::newRow("all of Segoe UI") << segoe + arial << segoe;
    QTest::newRow("regular alone serves every style")
        << QStringList{"segoeui.ttf", "arial.ttf"} << QStringList{"segoeui.ttf", "segoeui.ttf", "segoeui.ttf"};
    QTest::newRow("Arial when Segoe UI is missing") << arial << arial;
    // Bold and italic alone do not make Segoe UI usable; without its regular file the search moves
    // on to Arial.
    QTest::newRow("Segoe UI styles without its regular")
        << QStringList{"segoeuib.ttf", "segoeuii.ttf"} + arial << arial;
    QTest::newRow("broken regular moves on") << QStringList{"segoeui.ttf!", "segoeuib.ttf"} + arial << arial;
    // A broken bold is not replaced by the family's regular, as a missing one is in the "regular
    // alone" row; the whole family is passed over.
    QTest::newRow("broken bold abandons the family") << QStringList{"segoeui.ttf", "segoeuib.ttf!"} + arial << arial;
    QTest::newRow("Arial regular and italic")
        << QStringList{"arial.ttf", "ariali.ttf"} << QStringList{"arial.ttf", "arial.ttf", "ariali.ttf"};
    // calibri.ttf is a valid font but not one searched for, so no theme results.
    QTest::newRow("nothing usable") << QStringList{"segoeui.ttf!", "arial.ttf!", "calibri.ttf"} << QStringList{};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
}

void TestPdfFonts::searchOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    writeFiles(QDir(dir.path()), files);

    PdfFonts fonts(dir.path());
    const auto theme = awaitTheme(fonts);
    if (expected.isEmpty()) {
        QCOMPARE(theme, std::optional<PdfFontTheme>());
        return;
    }
    QVERIFY(theme.has_value());
    QCOMPARE((QStringList{fileName(theme->base), fileName(theme->bold), fileName(theme->italic)}), expected);
    // Bold's bytes are checked as well as its name, to show the data came from that file.
    QCOMPARE(theme->bold.data, minimalTrueType(expected[1].toLatin1()));
}

void TestPdfFonts::searchRunsOncePerInstance()
{
    QTemporaryDir dir;
    PdfFonts fonts(dir.path());
    // The empty result sticks to this instance even after a font appears; only a new instance on
    // the same folder finds it.
    QCOMPARE(awaitTheme(fonts), std::optional<PdfFontTheme>());

    writeFiles(QDir(dir.path()), {"segoeui.ttf"});
    QCOMPARE(awaitTheme(fonts), std::optional<PdfFontTheme>());

    PdfFonts fresh(dir.path());
    QVERIFY(awaitTheme(fresh).has_value());
}

void TestPdfFonts::everyCallerGetsTheResult()
{
    QTemporaryDir dir;
    writeFiles(QDir(dir.path()), {"arial.ttf"});
    PdfFonts fonts(dir.path());
    // Both calls are made before either finishes and are awaited in reverse order; each future
    // must carry the same theme.
    auto first = fonts.theme();
    auto second = fonts.theme();
    second.waitForFinished();
    first.waitForFinished();
    QVERIFY(first.result().has_value());
    QCOMPARE(first.result(), second.result());
}

void TestPdfFonts::acceptsAnInstalledFont()
{
    // A fixed Linux path; where it is missing the case is skipped.
    const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("No DejaVu Sans on this machine");
    QVERIFY(PdfFonts::isTrueTypeFont(file.readAll()));
    // An OpenType file with CFF outlines ("OTTO") is expected to be refused, even when padded to
    // some length.
    QVERIFY(!PdfFonts::isTrueTypeFont(QByteArray("OTTO") + QByteArray(200, '\0')));
}

QTEST_GUILESS_MAIN(TestPdfFonts)
#include "tst_pdf_fonts.moc"
