/*
 * Qt Test cases for media helpers: turning byte sizes into text, choosing a file icon and tint
 * from an extension, taking and allowing extensions, checking a stored file name against a row's
 * uuid, and proposing a safe export name. Data tables feed each checking slot. The stored-name
 * rows and the export rows mainly test unsafe inputs such as path steps, separators, drives,
 * control characters and device names. The export test also checks that every proposal, joined to
 * a folder, stays inside that folder.
 */
#include "core/media/byte_text.h"
#include "core/media/export_name.h"
#include "core/media/media_file_types.h"
#include "core/media/stored_name.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

using namespace virav;
using media_types::FileIcon;
using media_types::FileTint;

// Registers std::optional<QString> with the meta-type system, so it can be a QTest column and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMediaValues : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void bytesKeepTheFullStopUnderAGermanLocale();
    void looks_data();
    void looks();
    void extensions_data();
    void extensions();
    void storedNames_data();
    void storedNames();
    void exportProposals_data();
    void exportProposals();
};

void TestMediaValues::bytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    // Below 1024, sizes are whole bytes. From 1024 they are KB with one decimal, so 1536 / 1024 =
    // 1.5.
    QTest::newRow("1,000") << qint64(1000) << "1000 B";
    QTest::newRow("1,023") << qint64(1023) << "1023 B";
    QTest::newRow("1,024") << qint64(1024) << "1.0 KB";
    QTest::newRow("1,536") << qint64(1536) << "1.5 KB";
    // 1048575 / 1024 ≈ 1023.999 rounds to 1024.0 while staying in KB, because the unit switches
    // only at a full 1048576.
    QTest::newRow("just under a MiB") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("the upload limit") << qint64(52428800) << "50.0 MB";
    QTest::newRow("just under a GiB") << qint64(1073741823) << "1024.0 MB";
    // GB use two decimals, unlike KB and MB: 2684354560 / 1073741824 = 2.50.
    QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GB";
    QTest::newRow("2.5 GiB") << qint64(2684354560) << "2.50 GB";
}

void TestMediaValues::bytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatBytes(bytes), text);
}

// Under a German default locale the decimal mark would be a comma, yet formatBytes must keep the
// full stop. The default is restored before any compare, so a failed check cannot leave the locale
// changed for later slots.
void TestMediaValues::bytesKeepTheFullStopUnderAGermanLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString kb = formatBytes(1536);
    const QString gb = formatBytes(1073741824);
    QLocale::setDefault(before);
    QCOMPARE(kb, QStringLiteral("1.5 KB"));
    QCOMPARE(gb, QStringLiteral("1.00 GB"));
}

void TestMediaValues::looks_data()
{
    QTest::addColumn<std::optional<QString>>("extension");
    QTest::addColumn<FileIcon>("icon");
    QTest::addColumn<FileTint>("tint");
    const auto ext = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
    QTest::newRow("jpg") << ext("jpg") << FileIcon::Picture << FileTint::Blue;
    // Matching ignores case: "SVG" and "PDF" look the same as their lower-case forms.
    QTest::newRow("SVG") << ext("SVG") << FileIcon::Picture << FileTint::Blue;
    QTest::newRow("pdf") << ext("pdf") << FileIcon::PdfDocument << FileTint::Danger;
    QTest::newRow("PDF") << ext("PDF") << FileIcon::PdfDocument << FileTint::Danger;
    QTest::newRow("docx") << ext("docx") << FileIcon::TextDocument << FileTint::Blue;
    QTest::newRow("csv") << ext("csv") << FileIcon::Table << FileTint::Success;
    QTest::newRow("xls") << ext("xls") << FileIcon::Table << FileTint::Success;
    QTest::newRow("pptx") << ext("pptx") << FileIcon::SlideShow << FileTint::Muted;
    QTest::newRow("zip") << ext("zip") << FileIcon::ZippedFolder << FileTint::Muted;
    QTest::newRow("txt") << ext("txt") << FileIcon::Article << FileTint::Muted;
    // "gz" maps to the plain look even though "zip" has its own icon.
    QTest::newRow("gz") << ext("gz") << FileIcon::PlainFile << FileTint::Muted;
    // An empty extension and a missing one both fall back to the plain icon with the muted tint.
    QTest::newRow("empty") << ext("") << FileIcon::PlainFile << FileTint::Muted;
    QTest::newRow("none") << std::optional<QString>() << FileIcon::PlainFile << FileTint::Muted;
}

void TestMediaValues::looks()
{
    QFETCH(std::optional<QString>, extension);
    QFETCH(FileIcon, icon);
    QFETCH(FileTint, tint);
    QCOMPARE(media_types::iconForExt(extension), icon);
    QCOMPARE(media_types::colorForExt(extension), tint);
}

void TestMediaValues::extensions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("allowed");
    // extensionOf lower-cases the text after the last dot of the file name.
    QTest::newRow("upper case") << "/in/Scan.PDF"
                                << "pdf" << true;
    QTest::newRow("photo.JPEG") << "photo.JPEG"
                                << "jpeg" << true;
    QTest::newRow("no dot") << "/in/notes"
                            << "" << false;
    // Only the last dot counts, so the result is "gz", and that extension is not allowed.
    QTest::newRow("last dot counts") << "archive.tar.gz"
                                     << "gz" << false;
    // A name that is only a dot and a word, a trailing dot, or a dot inside a folder name all give
    // an empty extension, and an empty extension is never allowed.
    QTest::newRow("leading dot only") << "/in/.pdf"
                                      << "" << false;
    QTest::newRow("trailing dot") << "report."
                                  << "" << false;
    QTest::newRow("dot in a folder name") << "/in/v1.2/readme"
                                          << "" << false;
    QTest::newRow("executable") << "setup.exe"
                                << "exe" << false;
}

void TestMediaValues::extensions()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(bool, allowed);
    QCOMPARE(media_types::extensionOf(path), extension);
    QCOMPARE(media_types::isAllowed(extension), allowed);
}

void TestMediaValues::storedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Fixed uuid values used only as test data. The checking slot compares every name against the
    // first of them.
    const QString uuid = QStringLiteral("0f8e2b9c-3d4a-4b5c-8d6e-7f8091a2b3c4");
    const QString other = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d");
    QTest::newRow("what the store writes") << stored_name::make(uuid, QStringLiteral("pdf")) << true;
    // A valid name is exactly the row's uuid in lower case, one dot, and an allowed lower-case
    // extension. "gif" and "docx" show that both short and four-letter extensions pass.
    QTest::newRow("own uuid, short extension") << uuid + ".gif" << true;
    QTest::newRow("own uuid, longest extension") << uuid + ".docx" << true;
    QTest::newRow("another row's uuid") << stored_name::make(other, QStringLiteral("pdf")) << false;
    QTest::newRow("another row's uuid, same extension as the row") << other + ".pdf" << false;
    // Extra text after the uuid, or a second uuid, makes the stem differ from the row's uuid, so
    // the name is rejected.
    QTest::newRow("own uuid as a prefix of the stem") << uuid + "0.pdf" << false;
    QTest::newRow("own uuid twice") << uuid + "." + uuid + ".pdf" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // Any folder part, whether written with slash, backslash, drive letter or root, is rejected
    // even when the final name would be valid.
    QTest::newRow("parent step") << "../" + uuid + ".pdf" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("absolute to the own copy") << "/tmp/" + uuid + ".pdf" << false;
    QTest::newRow("sub-folder") << "x/" + uuid + ".pdf" << false;
    QTest::newRow("backslash") << "..\\" + uuid + ".pdf" << false;
    QTest::newRow("drive") << "C:" + uuid + ".pdf" << false;
    QTest::newRow("drive and root") << "C:\\" + uuid + ".pdf" << false;
    // An embedded NUL or a trailing newline makes the name longer than the exact pattern, so it is
    // refused.
    QTest::newRow("NUL") << uuid + QChar(0) + ".pdf" << false;
    QTest::newRow("NUL after") << uuid + ".pdf" + QChar(0) << false;
    QTest::newRow("new line after") << uuid + ".pdf\n" << false;
    // Case counts here, although the icon lookup ignores it: an upper-case stem or extension is
    // rejected.
    QTest::newRow("upper-case stem") << uuid.toUpper() + ".pdf" << false;
    QTest::newRow("upper-case extension") << uuid + ".PDF" << false;
    QTest::newRow("extension not allowed") << uuid + ".exe" << false;
    QTest::newRow("no extension") << uuid << false;
    QTest::newRow("another stem") << "photo.jpg" << false;
}

void TestMediaValues::storedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    // The literal is the same uuid as the first fixture in the data table.
    QCOMPARE(stored_name::namesCopyOf(name, u"0f8e2b9c-3d4a-4b5c-8d6e-7f8091a2b3c4"), valid);
}

void TestMediaValues::exportProposals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("proposed");
    const QString stored = QStringLiteral("0f8e2b9c-3d4a-4b5c-8d6e-7f8091a2b3c4.txt");
    // Ordinary names pass through unchanged, including blanks, digits and parentheses.
    QTest::newRow("plain name") << "report.xlsx" << stored << "report.xlsx";
    QTest::newRow("blanks and letters kept") << "Q1 Report (final).pdf" << stored << "Q1 Report (final).pdf";
    // Only the last path component is kept, with either kind of separator, so parent steps and
    // absolute paths lose every folder part.
    QTest::newRow("parent steps") << "../../../../escaped.txt" << stored << "escaped.txt";
    QTest::newRow("absolute") << "/etc/cron.d/job" << stored << "job";
    QTest::newRow("backslashes") << "..\\..\\escaped.txt" << stored << "escaped.txt";
    QTest::newRow("mixed separators") << "a\\b/c\\d.pdf" << stored << "d.pdf";
    // A drive colon with no separator after it is not a path split, so the colon becomes an
    // underscore. A stream suffix after a colon is treated the same way.
    QTest::newRow("drive") << "C:escaped.txt" << stored << "C_escaped.txt";
    QTest::newRow("drive and root") << "C:\\Windows\\escaped.txt" << stored << "escaped.txt";
    QTest::newRow("UNC path") << "\\\\server\\share\\escaped.txt" << stored << "escaped.txt";
    QTest::newRow("second stream") << "notes.txt:hidden" << stored << "notes.txt_hidden";
    // A wildcard becomes an underscore.
    QTest::newRow("wildcards") << "*.pdf" << stored << "_.pdf";
    // A leading tilde is removed, both alone and before a separator.
    QTest::newRow("home folder") << "~root" << stored << "root";
    QTest::newRow("home folder and a step") << "~/escaped.txt" << stored << "escaped.txt";
    // Each control character, here a newline and a NUL, becomes its own underscore.
    QTest::newRow("control characters") << QStringLiteral("a\nb") + QChar(0) + QStringLiteral(".txt") << stored
                                        << "a_b_.txt";
    // Reserved device names get an underscore in front, whatever their case, with or without an
    // extension. A longer name that only begins like one is kept as it is.
    QTest::newRow("device name") << "NUL.txt" << stored << "_NUL.txt";
    QTest::newRow("device name alone") << "com1" << stored << "_com1";
    QTest::newRow("device-like name kept") << "console.txt" << stored << "console.txt";
    // When the name leaves nothing usable, the fallback is proposed instead. That covers empty
    // text, blanks, dots and a trailing separator or parent step.
    QTest::newRow("empty") << "" << stored << stored;
    QTest::newRow("blanks") << "   " << stored << stored;
    QTest::newRow("dot") << "." << stored << stored;
    QTest::newRow("dot dot") << ".." << stored << stored;
    QTest::newRow("ends in a separator") << "folder/" << stored << stored;
    QTest::newRow("ends in a parent step") << "a/.." << stored << stored;
    QTest::newRow("dots and blanks") << ". ." << stored << stored;
    // The fallback goes through the same cleaning, so its path steps are stripped down to "x.pdf".
    QTest::newRow("hostile fallback") << ".."
                                      << "../../x.pdf"
                                      << "x.pdf";
    // When neither the name nor the fallback yields a name, the fixed name "file" is used.
    QTest::newRow("nothing usable") << "../"
                                    << ".."
                                    << "file";
    QTest::newRow("nothing at all") << ""
                                    << ""
                                    << "file";
}

void TestMediaValues::exportProposals()
{
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    QFETCH(QString, proposed);
    const QString proposal = export_name::propose(name, fallback);
    QCOMPARE(proposal, proposed);
    // Whatever it was given, the proposal is one plain name: taken as a path in any folder, it
    // stays in that folder.
    QVERIFY(!proposal.contains(u'/') && !proposal.contains(u'\\') && !proposal.contains(u':'));
    // A last check that the proposal adds no folder levels: joined to a folder, its absolute
    // parent is that same folder.
    QCOMPARE(QFileInfo(QDir(QStringLiteral("/some/folder")).filePath(proposal)).absolutePath(),
             QStringLiteral("/some/folder"));
}

QTEST_GUILESS_MAIN(TestMediaValues)
#include "tst_media_values.moc"
