/*
 * Renders demand letters to PDF with LetterPdfRenderer and checks the result using the poppler
 * command-line tools: pdfinfo for page size and count, pdftotext for text and word positions, and
 * pdffonts for embedding. Each test builds a DemandLetter from a fixed account, a body and a fixed
 * render day. It writes the bytes into a temporary folder and reads them back through those tools.
 * Together the tests cover the order of every block, font embedding with and without a theme,
 * optional rows, flow onto further pages, painting onto a printer's own device, and waiting for an
 * asynchronous font search. The poppler tools and the listed font files must be installed for the
 * tests to run.
 */
#include "features/messaging/letter_pdf_renderer.h"

#include "support/test_files.h"
#include "support/ui_await.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

namespace {

// A fixed day, so the letter's date line is the same on every run.
const QDate kRenderDay(2026, 3, 1);
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
// Copied into theme folders under other file names, so that the theme search picks up a font the
// fallback would not use.
const QString kNotoMono = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf");

// Amounts are in cents: 1234567 prints as ₱12,345.67 and 50000 as ₱500.00. The full card number
// lets tests check that only its last four digits, 1234, appear.
CollectionAccount renderAccount()
{
    CollectionAccount account;
    account.customerName = QStringLiteral("Ana Cruz");
    account.accountNo = QStringLiteral("AC-77");
    account.cardNo = QStringLiteral("4111111111111234");
    account.address = QStringLiteral("12 Rizal St, Makati");
    account.outstandingCents = 1234567;
    account.minDueCents = 50000;
    return account;
}

// Runs a poppler tool on the document and returns what it printed.
QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // Waits at most 20000 ms. A timeout or a non-zero exit throws with the tool's error output, so
    // the test function fails instead of working on empty text.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        throw std::runtime_error(tool.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Keeps the temporary folder next to the path, so the PDF exists as long as the struct does and is
// deleted with it.
struct RenderedLetter {
    QTemporaryDir dir;
    QString path;
};

void writeLetter(RenderedLetter& out, const DemandLetter& letter, const std::optional<PdfFontTheme>& theme)
{
    const LetterPdfRenderer renderer(theme);
    // pdf() returns the whole document as bytes, which are written into out.dir as letter.pdf.
    out.path = test::writeTestFile(out.dir, QStringLiteral("letter.pdf"), renderer.pdf(letter));
}

int pageCount(const QString& path)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(poppler(QStringLiteral("pdfinfo"), {path}));
    // Returns -1 when pdfinfo prints no page count, which makes any comparison with a real count
    // fail.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pageText(const QString& path, int first, int last)
{
    // -f and -l limit the pages extracted, -layout keeps words in the order they stand on the
    // page, and "-" sends the text to standard output.
    return poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last),
                    QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// Where a word stands on the first page: its top left corner in points, or none.
std::optional<QPointF> wordPosition(const QString& path, const QString& word)
{
    // -bbox prints HTML with one word element per word, each carrying its box; only page 1 is
    // read.
    const QString html =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    const QRegularExpression pattern(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    return QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

// Each text in order, each after the one before. Runs of white space count as one blank: the
// extraction spaces words by their position on the page.
void verifyInOrder(const QString& extracted, const QStringList& expected)
{
    const QString text = extracted.simplified();
    qsizetype from = 0;
    for (const QString& raw : expected) {
        const QString piece = raw.simplified();
        // Each search starts where the previous match ended. This enforces the order and means a
        // text listed twice must occur twice.
        const qsizetype at = text.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" missing or out of order in:\n%2").arg(piece, text)));
        from = at + piece.size();
    }
}

}  // namespace

class TestLetterPdfRenderer : public QObject {
    Q_OBJECT

private slots:
    void onePageA4WithEverythingInOrder();
    void fontsAreEmbedded_data();
    void fontsAreEmbedded();
    void noMinimumDueRowWhenZero();
    void longLetterFlowsOntoThreePages();
    void printerAtItsOwnResolutionGetsTheSameLetter();
    void pdfWaitsForTheFontSearch();
};

void TestLetterPdfRenderer::onePageA4WithEverythingInOrder()
{
    // A body with a heading, a sentence with placeholders and a two-item ordered list. The
    // placeholders are filled from the account when the letter is built.
    const QString body = R"([{"insert":"Notice"},{"insert":"\n","attributes":{"header":1}},)"
                         R"({"insert":"Your card ending <Card No> owes <Outstanding>."},{"insert":"\n"},)"
                         R"({"insert":"first"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                         R"({"insert":"second"},{"insert":"\n","attributes":{"list":"ordered"}}])";
    RenderedLetter out;
    writeLetter(out, DemandLetter::build(renderAccount(), body, kRenderDay), std::nullopt);

    const QString info = poppler(QStringLiteral("pdfinfo"), {out.path});
    // A4 is 595 by about 841.89 points, so the pattern accepts 841 or 842, with or without a
    // fraction, to allow for how pdfinfo rounds.
    QVERIFY2(info.contains(
                 QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));
    QCOMPARE(pageCount(out.path), 1);

    const QString text = pageText(out.path, 1, 1);
    // The expected order runs: header, recipient and address, title, account table, greeting,
    // body, list items numbered "1." and "2.", closing, and footer note. The card placeholder
    // becomes the last four digits.
    verifyInOrder(text, {"ViRAV",
                         "Collection & Recovery System",
                         "Ana Cruz",
                         "12 Rizal St, Makati",
                         "FINAL DEMAND LETTER WITH NOTICE OF LEGAL ACTION",
                         "Account No",
                         "AC-77",
                         "Account Name",
                         "Outstanding Balance",
                         "₱12,345.67",
                         "Minimum Amount Due",
                         "₱500.00",
                         "Dear Mr./Ms. Ana Cruz,",
                         "Notice",
                         "Your card ending 1234 owes ₱12,345.67.",
                         "1.  first",
                         "2.  second",
                         "Sincerely,",
                         "Legal Counsel",
                         "Note: If payment has been made"});
    QVERIFY(text.contains(QStringLiteral("March 1, 2026")));
    // The full card number must never appear; its first four digits would show it if it did.
    QVERIFY(!text.contains(QStringLiteral("4111")));
}

void TestLetterPdfRenderer::fontsAreEmbedded_data()
{
    QTest::addColumn<bool>("withTheme");
    QTest::addColumn<QString>("fontName");

    // Without a theme the renderer's fallback family must be embedded; with a theme, the font
    // found in the theme's folder must be.
    QTest::newRow("fallback family") << false << "DejaVuSans";
    QTest::newRow("font theme") << true << "NotoSansMono";
}

void TestLetterPdfRenderer::fontsAreEmbedded()
{
    QFETCH(bool, withTheme);
    QFETCH(QString, fontName);
    std::optional<PdfFontTheme> theme;
    QTemporaryDir fonts;
    if (withTheme) {
        // The theme's folder holds a font that the fallback would never pick.
        QVERIFY(QFile::copy(kNotoMono, fonts.filePath(QStringLiteral("arial.ttf"))));
        theme = PdfFonts::search(fonts.path());
        // An empty search result fails the test here, before anything is rendered.
        QVERIFY(theme);
    }
    RenderedLetter out;
    writeLetter(out, DemandLetter::build(renderAccount(), QStringLiteral("Pay ₱ <Outstanding>."), kRenderDay), theme);

    const QStringList rows =
        poppler(QStringLiteral("pdffonts"), {out.path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(rows.size() > 2);
    for (const QString& row : rows.mid(2)) {
        const QStringList columns = row.simplified().split(QLatin1Char(' '));
        // name type [encoding words] emb sub uni object generation: "emb" is fifth from the end.
        QVERIFY2(columns.size() >= 6 && columns.at(columns.size() - 5) == u"yes", qPrintable(row));
        // Every font row must name the expected family, so in the theme case any font from the
        // fallback fails the test too.
        QVERIFY2(row.contains(fontName), qPrintable(row));
    }
    // Both the literal peso sign and the formatted amount must come out as text, so the embedded
    // font must map that glyph.
    QVERIFY(pageText(out.path, 1, 1).contains(QStringLiteral("Pay ₱ ₱12,345.67.")));
}

void TestLetterPdfRenderer::noMinimumDueRowWhenZero()
{
    CollectionAccount account = renderAccount();
    // A zero minimum due removes that row, and a missing address removes the address line; "Rizal"
    // is a word from the usual address.
    account.minDueCents = 0;
    account.address = std::nullopt;
    RenderedLetter out;
    writeLetter(out, DemandLetter::build(account, QStringLiteral("Body"), kRenderDay), std::nullopt);
    const QString text = pageText(out.path, 1, 1);
    QVERIFY(text.contains(QStringLiteral("Outstanding Balance")));
    QVERIFY(!text.contains(QStringLiteral("Minimum Amount Due")));
    QVERIFY(!text.contains(QStringLiteral("Rizal")));
}

void TestLetterPdfRenderer::longLetterFlowsOntoThreePages()
{
    QStringList lines;
    // 110 one-line paragraphs of plain text, joined by newlines, are enough to need three A4
    // pages.
    for (int i = 1; i <= 110; ++i)
        lines << QStringLiteral("Paragraph %1 of the long letter, long enough to fill a good part of a line.").arg(i);
    RenderedLetter out;
    writeLetter(out, DemandLetter::build(renderAccount(), lines.join(QLatin1Char('\n')), kRenderDay), std::nullopt);

    QCOMPARE(pageCount(out.path), 3);
    const QString all = pageText(out.path, 1, 3);
    QStringList everyParagraph;
    for (int i = 1; i <= 110; ++i)
        everyParagraph << QStringLiteral("Paragraph %1 of").arg(i);
    verifyInOrder(all, everyParagraph + QStringList{"Legal Counsel", "Note: If payment has been made"});
    // The footer stands on the last page only.
    QVERIFY(!pageText(out.path, 1, 2).contains(QStringLiteral("Note: If payment")));
    QVERIFY(pageText(out.path, 3, 3).contains(QStringLiteral("Note: If payment")));
}

void TestLetterPdfRenderer::printerAtItsOwnResolutionGetsTheSameLetter()
{
    // A printer (or the print preview) paints at its own resolution, inside its own margins.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPdfWriter printer(path);
    printer.setResolution(600);
    // The margins are 20 points on each side, because QPageLayout's margins are in points by
    // default.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)));
    int pages = 0;
    {
        // The painter lives in its own scope, so painting ends and the file is written before
        // pdfinfo reads it. paint() returns the number of pages it drew.
        QPainter painter(&printer);
        pages = LetterPdfRenderer(std::nullopt)
                    .paint(DemandLetter::build(renderAccount(), QStringLiteral("Pay <Outstanding>."), kRenderDay),
                           painter, printer);
    }
    QCOMPARE(pages, 1);
    QCOMPARE(pageCount(path), 1);
    // Everything stands where the letter at 72 dpi without margins puts it.
    RenderedLetter plain;
    writeLetter(plain, DemandLetter::build(renderAccount(), QStringLiteral("Pay <Outstanding>."), kRenderDay),
                std::nullopt);
    // One word from the top of the page and one from the signature near the bottom, so both the
    // offset and the scale are checked.
    for (const QString& word : {QStringLiteral("ViRAV"), QStringLiteral("Counsel")}) {
        const auto printed = wordPosition(path, word);
        const auto expected = wordPosition(plain.path, word);
        QVERIFY2(printed && expected, qPrintable(word));
        // Positions must agree within 2 points, with the x and y differences added together.
        QVERIFY2((*printed - *expected).manhattanLength() < 2, qPrintable(QStringLiteral("%1 at %2,%3 instead of %4,%5")
                                                                              .arg(word)
                                                                              .arg(printed->x())
                                                                              .arg(printed->y())
                                                                              .arg(expected->x())
                                                                              .arg(expected->y())));
    }
    verifyInOrder(pageText(path, 1, 1), {"ViRAV", "Outstanding Balance", "₱12,345.67", "Pay ₱12,345.67.",
                                         "Legal Counsel", "Note: If payment has been made"});
}

void TestLetterPdfRenderer::pdfWaitsForTheFontSearch()
{
    QTemporaryDir fonts;
    // Copied under another file name, so that the search takes it up as a theme font.
    QVERIFY(QFile::copy(kNotoMono, fonts.filePath(QStringLiteral("segoeui.ttf"))));
    PdfFonts search(fonts.path());
    QObject context;
    // The PDF is requested while the font search may still be running, and the result is awaited
    // on the UI thread; context is passed as the receiving object.
    const QByteArray bytes = test::awaitOnUiThread(LetterPdfRenderer::pdfWhenFontsReady(
        search, DemandLetter::build(renderAccount(), QStringLiteral("Hi"), kRenderDay), &context));
    QTemporaryDir dir;
    const QString path = test::writeTestFile(dir, QStringLiteral("letter.pdf"), bytes);
    // NotoSansMono in the font list shows that the PDF was made with the font the search found,
    // not with the fallback.
    QVERIFY(poppler(QStringLiteral("pdffonts"), {path}).contains(QStringLiteral("NotoSansMono")));
}

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestLetterPdfRenderer)
#include "tst_letter_pdf_renderer.moc"
