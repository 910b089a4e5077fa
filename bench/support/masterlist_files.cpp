/*
 * Generates a spreadsheet masterlist as both an .xlsx workbook and a CSV file from a
 * MasterlistContent, streaming rows to disk. writeParts walks the header row and then the data
 * rows once. It sends each cell to WorkbookParts, which writes the sheet XML and the shared
 * strings into two part files, and adds it to a CSV line. zipWorkbook then packs the two parts
 * into the archive, and the part files are removed. The parts and the CSV go through BufferedFile,
 * so memory stays near its one-mebibyte buffer. openMasterlist reuses files already in the
 * directory, and MasterlistWorkspace takes the row count and the directory from the arguments.
 */
#include "support/masterlist_files.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace virav::bench {
namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Discards rather than writes the archive, so leaving zipWorkbook by an exception never writes a
// workbook.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Appends to a file through a buffer, so that generating a large part needs little memory.
class BufferedFile {
public:
    explicit BufferedFile(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    // The rest of the buffer is written here, so a part is complete on disk only once its
    // BufferedFile is destroyed.
    ~BufferedFile() { flush(); }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    BufferedFile& operator<<(const QByteArray& text)
    {
        buffer_ += text;
        // Writes once the buffer passes 1 MiB (1,048,576 bytes), so memory stays near that size
        // however large the part grows.
        if (buffer_.size() > (1 << 20))
            flush();
        return *this;
    }

private:
    void flush()
    {
        file_.write(buffer_);
        buffer_.clear();
    }

    QFile file_;
    QByteArray buffer_;
};

// Bijective base 26 of a zero-based column: 0 gives A and 25 gives Z; 26 gives AA (27 yields A,
// then (27 - 1) / 26 = 1 yields A again).
QByteArray columnLetters(int column)
{
    QByteArray letters;
    for (int value = column + 1; value > 0; value = (value - 1) / 26)
        letters.prepend(char('A' + (value - 1) % 26));
    return letters;
}

// Quotes only when a comma or quote is present, doubling inner quotes: say "hi" becomes "say
// ""hi""".
QByteArray csvField(const QByteArray& text)
{
    if (!text.contains(',') && !text.contains('"'))
        return text;
    QByteArray quoted = text;
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

QByteArray xmlText(QByteArray text)
{
    // & is escaped before <, so the ampersand of a new &lt; is not escaped again.
    return text.replace("&", "&amp;").replace("<", "&lt;");
}

double mebibytes(const QString& path)
{
    return double(QFileInfo(path).size()) / (1 << 20);
}

// The sheet XML and the shared strings of the workbook, written row by row.
class WorkbookParts {
public:
    WorkbookParts(const QString& sheetPath, const QString& sharedPath, const MasterlistContent& content)
        : sheet_(sheetPath),
          shared_(sharedPath)
    {
        sheet_ << kXmlDeclaration
               << "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        shared_ << kXmlDeclaration << "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // Pool strings are written first, so pool entry i is shared string i and a cell's
        // poolIndex needs no mapping.
        for (const QByteArray& text : content.sharedPool)
            addSharedString(text);
        if (content.textStyle >= 0)
            textStyle_ = " s=\"" + QByteArray::number(content.textStyle) + "\"";
        // With five headers, every row gets spans="1:5".
        if (content.rowSpans)
            rowSpans_ = " spans=\"1:" + QByteArray::number(content.headers.size()) + "\"";
    }

    void beginRow(const QByteArray& number) { sheet_ << "<row r=\"" + number + "\"" + rowSpans_ + ">"; }
    void endRow() { sheet_ << "</row>"; }

    void addCell(const QByteArray& reference, const MasterlistCell& cell)
    {
        if (cell.number) {
            // A number cell carries its text as the value itself, always with style 2.
            sheet_ << "<c r=\"" + reference + "\" s=\"2\"><v>" + cell.text + "</v></c>";
            return;
        }
        // A text cell without a pool index gets a shared string of its own, appended after the
        // pool, and refers to it by position.
        const int index = cell.poolIndex >= 0 ? cell.poolIndex : addSharedString(cell.text);
        sheet_ << "<c r=\"" + reference + "\"" + textStyle_ + " t=\"s\"><v>" + QByteArray::number(index) + "</v></c>";
    }

    void finish()
    {
        // Closing tags only; the files reach disk when the parts are destroyed.
        sheet_ << "</sheetData></worksheet>";
        shared_ << "</sst>";
    }

private:
    int addSharedString(const QByteArray& text)
    {
        shared_ << "<si><t>" + xmlText(text) + "</t></si>";
        // The count before the increment is the new string's zero-based index.
        return sharedCount_++;
    }

    BufferedFile sheet_;
    BufferedFile shared_;
    QByteArray textStyle_;
    QByteArray rowSpans_;
    int sharedCount_ = 0;
};

void writeParts(const QString& sheetPath, const QString& sharedPath, const QString& csvPath, int rows,
                const MasterlistContent& content)
{
    WorkbookParts workbook(sheetPath, sharedPath, content);
    BufferedFile csv(csvPath);
    const int columns = int(content.headers.size());
    // Row 0 is the header, so rows data rows make rows + 1 sheet rows, numbered from 1: row 0,
    // column 2 is cell C1.
    for (int row = 0; row <= rows; ++row) {
        const QByteArray number = QByteArray::number(row + 1);
        workbook.beginRow(number);
        QByteArray line;
        for (int column = 0; column < columns; ++column) {
            // The cell is asked once per format, because a value such as a date may be stored in
            // the workbook otherwise than its CSV text. The header row gives the same
            // shared-string text to both.
            const auto cellIn = [&](MasterlistFormat format) {
                return row == 0 ? MasterlistCell{content.headers[column]} : content.cell(row, column, format);
            };
            workbook.addCell(columnLetters(column) + number, cellIn(MasterlistFormat::xlsx));
            line += (column > 0 ? "," : "") + csvField(cellIn(MasterlistFormat::csv).text);
        }
        workbook.endRow();
        // CSV lines end in CRLF.
        csv << line + "\r\n";
    }
    workbook.finish();
}

void zipWorkbook(const QString& xlsxPath, const QString& sheetPath, const QString& sharedPath)
{
    int code = 0;
    // ZIP_TRUNCATE replaces an existing workbook.
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(
        zip_open(QFile::encodeName(xlsxPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        throw std::runtime_error("cannot create the workbook");
    for (const auto& [name, path] :
         {std::pair{"xl/worksheets/sheet1.xml", sheetPath}, std::pair{"xl/sharedStrings.xml", sharedPath}}) {
        // libzip reads the part files when zip_close writes the archive, so they must stay on disk
        // until then. Start 0 and length -1 take the whole file.
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            throw std::runtime_error("cannot read a workbook part");
        // On success the archive owns the source; only a failed add leaves it to be freed here.
        if (zip_file_add(archive.get(), name, source, 0) < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add a workbook part");
        }
    }
    // A failed close leaves the archive open, and the unique_ptr discards it as the exception
    // leaves.
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error("cannot write the workbook");
    archive.release();  // zip_close freed it
}

MasterlistFiles filesIn(const QString& dir)
{
    return {dir + QStringLiteral("/masterlist.xlsx"), dir + QStringLiteral("/masterlist.csv")};
}

}  // namespace

MasterlistFiles generateMasterlist(const QString& dir, int rows, const MasterlistContent& content)
{
    // The part files sit in dir beside the results and are removed once the workbook holds them.
    const QString sheetPath = dir + QStringLiteral("/sheet1.xml");
    const QString sharedPath = dir + QStringLiteral("/sharedStrings.xml");
    const MasterlistFiles files = filesIn(dir);
    // writeParts returns only after its writers are destroyed, so the parts are complete before
    // zipping.
    writeParts(sheetPath, sharedPath, files.csv, rows, content);
    zipWorkbook(files.xlsx, sheetPath, sharedPath);
    // Sizes are read before the parts are removed. fflush shows the line at once even when stdout
    // is not a terminal.
    std::printf("generated: sheet XML %.1f MiB, shared strings %.1f MiB, .xlsx %.1f MiB, .csv %.1f MiB\n",
                mebibytes(sheetPath), mebibytes(sharedPath), mebibytes(files.xlsx), mebibytes(files.csv));
    std::fflush(stdout);
    QFile::remove(sheetPath);
    QFile::remove(sharedPath);
    return files;
}

void generateRepetitiveWorkbook(const QString& path, const QByteArray& rowXml, int rows, const QByteArray& siXml,
                                int strings)
{
    // For x.xlsx the parts are x.xlsx.sheet1.xml and x.xlsx.sharedStrings.xml.
    const QString sheetPath = path + QStringLiteral(".sheet1.xml");
    const QString sharedPath = path + QStringLiteral(".sharedStrings.xml");
    {
        BufferedFile sheet(sheetPath);
        sheet << kXmlDeclaration
              << "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        for (int i = 0; i < rows; ++i)
            sheet << rowXml;
        sheet << "</sheetData></worksheet>";
        BufferedFile shared(sharedPath);
        shared << kXmlDeclaration << "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (int i = 0; i < strings; ++i)
            shared << siXml;
        shared << "</sst>";
    }
    zipWorkbook(path, sheetPath, sharedPath);
    QFile::remove(sheetPath);
    QFile::remove(sharedPath);
}

MasterlistFiles openMasterlist(const QString& dir, int rows, const MasterlistContent& content)
{
    const MasterlistFiles existing = filesIn(dir);
    // Reuse looks only at whether both files exist, not at rows or content.
    const bool reuse = QFile::exists(existing.xlsx) && QFile::exists(existing.csv);
    std::printf("masterlist of %d rows and %d columns%s\n", rows, int(content.headers.size()),
                reuse ? ", files reused" : "");
    std::fflush(stdout);
    return reuse ? existing : generateMasterlist(dir, rows, content);
}

// temporary_ is declared before rows_ and dir_, so it exists when its path is taken. A rows
// argument that is not a number gives 0: a list with only the header row.
MasterlistWorkspace::MasterlistWorkspace(const QStringList& arguments)
    : rows_(arguments.size() > 1 ? arguments[1].toInt() : 100'000),
      dir_(arguments.size() > 2 ? arguments[2] : temporary_.path())
{
    // Creates a given directory and its parents when they are missing.
    QDir().mkpath(dir_);
}

}  // namespace virav::bench
